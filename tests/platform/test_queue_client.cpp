// The queue's command-line client, as a tool in another language uses it.

#include "platform/message_queue.h"
#include "platform/schema.h"
#include "support/fixtures.h"

#include <QProcess>
#include <QTest>

using namespace vestra;

namespace {

// The exit code of -1 stays when the client did not finish within the wait.
struct Outcome {
    int exitCode = -1;
    QString output;
};

// Names the database through VESTRA_DATABASE and passes the PostgreSQL user and password through
// the environment. It waits up to 60 s and returns the default Outcome on timeout.
Outcome runClient(const QString& database, const QStringList& arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VESTRA_DATABASE"), database);
    env.insert(QStringLiteral("PGUSER"), test::postgresUser());
    env.insert(QStringLiteral("VESTRA_DB_PASSWORD"), test::postgresPassword());
    p.setProcessEnvironment(env);
    p.start(test::toolPath(QStringLiteral("vestra_queue")), arguments);
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput())};
}

} // namespace

class TestQueueClient : public QObject {
    Q_OBJECT

private slots:
    void addAndGet_data() { test::addEngineRows(); }

    void addAndGet()
    {
        QFETCH(Engine, engine);
        VESTRA_REQUIRE_ENGINE(engine);
        auto dir = test::tempDir();
        const QString name = test::newDatabaseName(engine, *dir);
        QVERIFY(!name.isEmpty());
        Database db;
        QVERIFY2(test::openNamed(db, name) && ensureSchema(db), qPrintable(db.lastError().text));

        // The arguments are recipient, sender and text, as the read for VESTRA below shows. A
        // successful add prints nothing and exits 0.
        Outcome added = runClient(name, {"add", "VESTRA", "EDS1", "START L1 COMPLETED"});
        QCOMPARE(added.exitCode, 0);
        QCOMPARE(added.output, QString());
        const Message::Received r = Message::Get_Message(db, QStringLiteral("VESTRA"));
        QCOMPARE(r.status, QString());
        QCOMPARE(r.sender, QStringLiteral("EDS1"));
        QCOMPARE(r.message, QStringLiteral("START L1 COMPLETED"));
        QCOMPARE(r.argument, QString());

        QCOMPARE(Message::Add_Message(db, QStringLiteral("EDS1"), QStringLiteral("VESTRA"), QStringLiteral("TIMESTEP START"),
                                      QStringLiteral("03/07/2010 12:00 AM")),
                 QString());
        // get prints key=value lines in the order sender, message, argument, number, date and
        // status. Only the first three are compared exactly; the date is checked for its century
        // only.
        const Outcome got = runClient(name, {"get", "EDS1"});
        QCOMPARE(got.exitCode, 0);
        const QStringList lines = got.output.split(QLatin1Char('\n'));
        QCOMPARE(lines.mid(0, 3), (QStringList{"sender=VESTRA", "message=TIMESTEP START", "argument=03/07/2010 12:00 AM"}));
        QVERIFY(lines.at(3).startsWith(QLatin1String("number=")) && lines.at(3).mid(7).toLongLong() > 0);
        QVERIFY(lines.at(4).startsWith(QLatin1String("date=20")));
        QCOMPARE(lines.at(5), QStringLiteral("status="));

        const Outcome none = runClient(name, {"get", "EDS1"});
        // An empty queue exits 3 and still prints a status line. A 101-character message exits 2
        // and an unknown command exits 1; neither leaves a message behind.
        QCOMPARE(none.exitCode, 3);
        QVERIFY(none.output.contains(QLatin1String("\nstatus=no message found\n")));
        QCOMPARE(runClient(name, {"add", "EDS1", "VESTRA", QString(101, QLatin1Char('M'))}).exitCode, 2);
        QCOMPARE(runClient(name, {"put", "EDS1"}).exitCode, 1);
        QCOMPARE(test::scalar(db, QStringLiteral("SELECT COUNT(*) FROM MESSAGES")), 0);
    }
};

QTEST_MAIN(TestQueueClient)
#include "test_queue_client.moc"
