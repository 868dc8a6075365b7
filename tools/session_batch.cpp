// A second program executing a batch, for tests and for trying a database by
// hand:
//
//   session_batch <database> <user> <batch id> <folder>
//
// Executes the batch as "&Execute Batch" does, every box answered with its
// first button, the batch log and the program's files in <folder>. Writes
// "run <run id>" on a line of its own as each run starts, and "finished" or
// "aborted" at the end; after "aborted" the status line's red text, if any
// (why the batch was refused or failed), goes to standard error. An EDS tool
// it starts gets <database> and <user> in its environment. <database> is the
// name as typed in the connection dialog; the password comes from the
// environment variable VESTRA_DB_PASSWORD, never from the command line.
// Exit codes: 0 finished, 1 wrong arguments, 2 database failure, 4 aborted.

#include "batch_execution/batch_runner.h"
#include "batch_execution/launch_manager.h"
#include "platform/database.h"
#include "session_context.h"
#include "session_database.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace vestra;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 4) {
        QTextStream(stderr) << "usage: session_batch <database> <user> <batch id> <folder>\n";
        return 1;
    }
    Database db;
    if (!openSessionDatabase(db, args.at(0), args.at(1)))
        return 2;
    QString error;
    const std::optional<BatchToSubmit> batch = ReadBatchToSubmit(db, args.at(2), error);
    if (!batch) {
        QTextStream(stderr) << (error.isEmpty() ? QStringLiteral("no batch ") + args.at(2) : error) << "\n";
        return 2;
    }

    SessionContext session(db, args.at(0), args.at(1), args.at(3));
    AppContext& ctx = session.ctx;
    QTextStream out(stdout);
    SubmitBatchHooks hooks;
    hooks.showRunId = [&](const QString& runId) { out << "run " << runId << Qt::endl; };
    const bool finished = SubmitBatch(ctx, batch->batchId, batch->locationId, batch->configurationId, batch->start,
                                      batch->end, batch->pollingRate, hooks);
    out << (finished ? "finished" : "aborted") << Qt::endl;
    if (!finished && !ctx.statusHeldText.isEmpty())
        QTextStream(stderr) << ctx.statusHeldText << "\n";
    return finished ? 0 : 4;
}
