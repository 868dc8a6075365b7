// The message queue from the command line, so that an EDS tool written in any
// language (or a shell script) can speak it, on SQLite too:
//
//   vestra_queue add <recipient> <sender> <message> [<argument>]
//       queues one message; prints nothing.
//   vestra_queue get <recipient>
//       takes the oldest message for <recipient> off the queue and prints its
//       fields, one "name=value" line each: sender, message, argument,
//       number, date (yyyy-MM-dd HH:mm:ss) and status.
//
// The database is named by the environment variable VESTRA_DATABASE, as typed
// in the program's connection dialog (a SQLite file, or a PostgreSQL URL or
// key=value text). On PostgreSQL the account is PGUSER and the password comes
// from VESTRA_DB_PASSWORD or the user's password file, never from the command
// line.
// Exit codes: 0 done (get: a message was taken), 1 wrong arguments,
// 2 database failure, 3 no message waits for the recipient.

#include "platform/database.h"
#include "platform/message_queue.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace vestra;

namespace {

int usage()
{
    QTextStream(stderr) << "usage: vestra_queue add <recipient> <sender> <message> [<argument>]\n"
                           "       vestra_queue get <recipient>\n"
                           "the database is named by VESTRA_DATABASE\n";
    return 1;
}

int failure(const QString& text)
{
    QTextStream(stderr) << text << '\n';
    return 2;
}

// One line per field; line breaks inside a value would split the field, so
// they are written as blanks.
void printField(QTextStream& out, const char* name, const QString& value)
{
    QString flat = value;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    out << name << '=' << flat << '\n';
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool add = args.size() >= 4 && args.size() <= 5 && args.at(0) == QLatin1String("add");
    const bool get = args.size() == 2 && args.at(0) == QLatin1String("get");
    if (!add && !get)
        return usage();
    const QString connectString = connectStringFor(qEnvironmentVariable("VESTRA_DATABASE"));
    if (connectString.isEmpty())
        return failure(QStringLiteral("VESTRA_DATABASE does not name a usable database"));
    Database db;
    if (!db.open(connectString, qEnvironmentVariable("PGUSER"), qEnvironmentVariable("VESTRA_DB_PASSWORD")))
        return failure(db.lastError().text);
    if (add) {
        const QString error = Message::Add_Message(db, args.at(1), args.at(2), args.at(3), args.value(4));
        return error.isEmpty() ? 0 : failure(error);
    }
    const Message::Received r = Message::Get_Message(db, args.at(1));
    const bool none = r.status.compare(Message::kNoMessageFound, Qt::CaseInsensitive) == 0;
    if (!r.status.isEmpty() && !none)
        return failure(r.status);
    QTextStream out(stdout);
    printField(out, "sender", r.sender);
    printField(out, "message", r.message);
    printField(out, "argument", r.argument);
    printField(out, "number", QString::number(r.number));
    printField(out, "date", r.date.isValid() ? storedDateTimeText(r.date) : QString());
    printField(out, "status", r.status);
    return none ? 3 : 0;
}
