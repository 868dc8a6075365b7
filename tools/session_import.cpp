// A second program importing baseline data, for tests and for trying a
// database by hand:
//
//   session_import <database> <user> <file> <folder>
//
// Imports the by-parameter baseline file as "Import Baseline Data" does, every
// further box answered with its first button, the loader's files in <folder>.
// The loader is the one VESTRA_LOADER names, or the one of this build. Writes
// the texts of the boxes shown to standard output at the end. <database> is the
// name as typed in the connection dialog; the password comes from the
// environment variable VESTRA_DB_PASSWORD, never from the command line.
// Exit codes: 0 done, 1 wrong arguments, 2 database failure.

#include "data_import/baseline_import.h"
#include "data_import/csv_import.h"
#include "platform/database.h"
#include "session_context.h"
#include "session_database.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace vestra;

namespace {

struct QuietHost : ImportHost {
    void startProgress(int) override {}
    void advanceProgress() override {}
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 4) {
        QTextStream(stderr) << "usage: session_import <database> <user> <file> <folder>\n";
        return 1;
    }
    Database db;
    if (!openSessionDatabase(db, args.at(0), args.at(1)))
        return 2;

    SessionContext session(db, args.at(0), args.at(1), args.at(3));
    RecordingDialogs& dialogs = session.dialogs;
    dialogs.answer(Answer::No); // not a time-series file
    dialogs.answer(Answer::Ok);
    dialogs.reply(args.at(2));
    QuietHost host;
    BaselineDataImportClick(session.ctx, host);
    QTextStream out(stdout);
    for (const QString& text : dialogs.messages())
        out << text << Qt::endl;
    return 0;
}
