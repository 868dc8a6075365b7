// A second process on the message queue, for tests and for trying a database
// by hand:
//
//   queue_peer <database> <user> send <recipient> <sender> <count> [<stops>]
//       queues <count> messages "DATA" with the arguments 0 .. count-1, then
//       <stops> messages "STOP" (default 1);
//   queue_peer <database> <user> receive <recipient>
//       takes messages for <recipient> until a "STOP" arrives and writes the
//       argument of every other message on a line of its own.
//
// <database> is the name as typed in the connection dialog (a SQLite file, or a
// PostgreSQL URL or key=value text); the password comes from the environment
// variable VESTRA_DB_PASSWORD, never from the command line.
// Exit codes: 0 done, 1 wrong arguments, 2 database failure, 3 time-out.

#include "platform/database.h"
#include "platform/message_queue.h"
#include "platform/schema.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTextStream>
#include <QThread>

using namespace vestra;

namespace {

constexpr int kTimeoutSeconds = 300;

int usage()
{
    QTextStream(stderr) << "usage: queue_peer <database> <user> send <recipient> <sender> <count> [<stops>]\n"
                           "       queue_peer <database> <user> receive <recipient>\n";
    return 1;
}

int send(Database& db, const QString& recipient, const QString& sender, int count, int stops)
{
    for (int i = 0; i < count + stops; ++i) {
        const bool data = i < count;
        const QString error = Message::Add_Message(db, recipient, sender, data ? QStringLiteral("DATA") : QStringLiteral("STOP"),
                                                   data ? QString::number(i) : QString());
        if (!error.isEmpty()) {
            QTextStream(stderr) << "send failed: " << error << "\n";
            return 2;
        }
    }
    return 0;
}

int receive(Database& db, const QString& recipient)
{
    QTextStream out(stdout);
    const QDeadlineTimer deadline(kTimeoutSeconds * 1000);
    QElapsedTimer idle;
    idle.start();
    while (!deadline.hasExpired()) {
        const Message::Received r = Message::Get_Message(db, recipient);
        if (r.status.compare(Message::kNoMessageFound, Qt::CaseInsensitive) == 0) {
            // Quick while the sender is likely to queue the next message at
            // once, then easy on the processor it needs for that.
            const qint64 waited = idle.elapsed();
            if (waited < 2)
                QThread::yieldCurrentThread();
            else
                QThread::usleep(waited < 50 ? 100 : waited < 1000 ? 1000 : 5000);
            continue;
        }
        idle.restart();
        if (!r.status.isEmpty()) {
            QTextStream(stderr) << "receive failed: " << r.status << "\n";
            return 2;
        }
        if (r.message == QLatin1String("STOP"))
            return 0;
        out << r.argument << '\n';
    }
    QTextStream(stderr) << "receive timed out\n";
    return 3;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 4)
        return usage();
    const QString connectString = connectStringFor(args.at(0));
    if (connectString.isEmpty()) {
        QTextStream(stderr) << "not a usable database name\n";
        return 1;
    }
    Database db;
    if (!db.open(connectString, args.at(1), qEnvironmentVariable("VESTRA_DB_PASSWORD")) || !ensureSchema(db)) {
        QTextStream(stderr) << db.lastError().number << ' ' << db.lastError().text << "\n";
        return 2;
    }
    const QString& mode = args.at(2);
    if (mode == QLatin1String("send") && (args.size() == 6 || args.size() == 7)) {
        bool ok = false;
        const int count = args.at(5).toInt(&ok);
        const int stops = args.size() == 7 ? args.at(6).toInt() : 1;
        return ok ? send(db, args.at(3), args.at(4), count, stops) : usage();
    }
    if (mode == QLatin1String("receive") && args.size() == 4)
        return receive(db, args.at(3));
    return usage();
}
