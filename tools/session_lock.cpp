// A second session holding one of the database's job locks, for tests and
// for trying a database by hand:
//
//   session_lock <database> <user> import|execution
//
// Takes the lock at once, writes "held" (or "refused: <the refusal>") on a
// line of its own, and keeps the lock until its standard input ends (or it is
// killed). <database> is the name as typed in the connection dialog; the
// password comes from the environment variable VESTRA_DB_PASSWORD, never from
// the command line.
// Exit codes: 0 held and released, 1 wrong arguments, 2 database failure,
// 4 refused.

#include "platform/database.h"
#include "platform/database_lock.h"
#include "session_database.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

using namespace vestra;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 3 || (args.at(2) != QLatin1String("import") && args.at(2) != QLatin1String("execution"))) {
        QTextStream(stderr) << "usage: session_lock <database> <user> import|execution\n";
        return 1;
    }
    Database db;
    if (!openSessionDatabase(db, args.at(0), args.at(1)))
        return 2;
    const DatabaseLock lock(db, args.at(2) == QLatin1String("import") ? DatabaseLockKind::BaselineImport
                                                                      : DatabaseLockKind::Execution);
    QTextStream out(stdout);
    if (!lock.isHeld()) {
        out << "refused: " << lock.refusal() << Qt::endl;
        return 4;
    }
    out << "held" << Qt::endl;
    while (std::getchar() != EOF) {
    }
    return 0;
}
