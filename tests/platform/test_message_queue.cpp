// The message queue's contract, within one process and between processes.

#include "platform/message_queue.h"
#include "platform/schema.h"
#include "support/fixtures.h"

#include <QProcess>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

using namespace vestra;

namespace {

// Counts every row of MESSAGES, whoever it is addressed to, so the tests can check that each
// Get_Message removes what it hands out and that refused or failed adds leave nothing queued.
int waiting(Database& db)
{
    return test::scalar(db, QStringLiteral("SELECT COUNT(*) FROM MESSAGES"));
}

// Starts the queue_peer tool with the database name and PostgreSQL user first, then the role
// arguments, and passes the password through the environment. It only starts the process; the
// caller waits for it and reads its output.
std::unique_ptr<QProcess> startPeer(const QString& database, const QStringList& arguments)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VESTRA_DB_PASSWORD"), test::postgresPassword());
    p->setProcessEnvironment(env);
    p->start(test::toolPath(QStringLiteral("queue_peer")), QStringList{database, test::postgresUser()} + arguments);
    return p;
}

} // namespace

class TestMessageQueue : public QObject {
    Q_OBJECT

private slots:
    void contract_data() { test::addEngineRows(); }

    // On an empty queue, a read answers kNoMessageFound with number 0 and an empty text. Messages
    // for one recipient come back in the order they were added, each read removes one, and a
    // message for another recipient is never handed to EDS1.
    void contract()
    {
        QFETCH(Engine, engine);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, engine, *dir);
        const QString tool = QStringLiteral("EDS1");

        Message::Received none = Message::Get_Message(db, tool);
        QCOMPARE(none.status, Message::kNoMessageFound);
        QCOMPARE(none.number, 0);
        QCOMPARE(none.message, QString());

        // The stamp is the sender's wall clock, read back as a wall-clock time.
        const QDateTime before = wallClockTime(QDateTime::currentDateTime()).addSecs(-1);
        // Two messages go to EDS1 and one to VESTRA, added in turns, so reading EDS1's queue in
        // order must pass over the reply addressed to VESTRA.
        QCOMPARE(Message::Add_Message(db, tool, QStringLiteral("VESTRA"), QStringLiteral("START L1"), QStringLiteral("/x/eds_cfg_7.csv")), QString());
        QCOMPARE(Message::Add_Message(db, QStringLiteral("VESTRA"), tool, QStringLiteral("START L1 COMPLETED"), QString()), QString());
        QCOMPARE(Message::Add_Message(db, tool, QStringLiteral("VESTRA"), QStringLiteral("TIMESTEP START"), QStringLiteral("03/07/2010 02:30 PM")), QString());
        QCOMPARE(waiting(db), 3);

        // An empty status means success. The date window reaches one second past each side of the
        // call, so a stamp rounded to the second still fits.
        const Message::Received first = Message::Get_Message(db, tool);
        QCOMPARE(first.status, QString());
        QCOMPARE(first.sender, QStringLiteral("VESTRA"));
        QCOMPARE(first.message, QStringLiteral("START L1"));
        QCOMPARE(first.argument, QStringLiteral("/x/eds_cfg_7.csv"));
        QVERIFY(first.number > 0);
        QVERIFY2(first.date >= before && first.date <= wallClockTime(QDateTime::currentDateTime()).addSecs(1),
                 qPrintable(first.date.toString(Qt::ISODate)));
        const Message::Received second = Message::Get_Message(db, tool);
        QCOMPARE(second.message, QStringLiteral("TIMESTEP START"));
        // Message numbers grow in the order the messages were added, so the later message has the
        // larger number.
        QVERIFY(second.number > first.number);
        // EDS1's queue is empty after its two messages, although VESTRA's reply still waits.
        QCOMPARE(Message::Get_Message(db, tool).status, Message::kNoMessageFound);

        const Message::Received reply = Message::Get_Message(db, QStringLiteral("VESTRA"));
        QCOMPARE(reply.message, QStringLiteral("START L1 COMPLETED"));
        QCOMPARE(reply.argument, QString());
        QCOMPARE(waiting(db), 0);
    }

    // A read that ends early is the routine's failure, with that text: never
    // "no message" while one waits, never a message number of 0 (on
    // PostgreSQL the message stands queued by then).
    void readCutShortIsTold_data()
    {
        // `statement` picks the statement whose read CutReads cuts short, `adding` picks
        // Add_Message over Get_Message, and `waitingAfter` is the queue size expected once the cut
        // ends.
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("adding");
        QTest::addColumn<int>("waitingAfter");
        // On SQLite the cut falls in Get_Message's reads, so the one queued message stays (1). On
        // PostgreSQL it falls on reading the new number, after the insert, so the second message
        // is already queued (2).
        QTest::newRow("sqlite: whether one waits") << Engine::SQLite << "SELECT 1 FROM MESSAGES" << false << 1;
        QTest::newRow("sqlite: the first message") << Engine::SQLite << "ORDER BY MESSAGE_ID LIMIT 1" << false << 1;
        QTest::newRow("postgresql: the new message's number") << Engine::PostgreSQL << "currval" << true << 2;
    }

    void readCutShortIsTold()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, statement);
        QFETCH(bool, adding);
        QFETCH(int, waitingAfter);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, engine, *dir);
        const QString tool = QStringLiteral("EDS1");
        QCOMPARE(Message::Add_Message(db, tool, QStringLiteral("VESTRA"), QStringLiteral("STOP"), QString()), QString());
        {
            // The cut lasts only for this block, so the count below reads normally.
            const test::CutReads cut(statement, 0);
            if (adding) {
                // Add_Message is given somewhere to report the new message's number, which makes
                // the read of that number happen; only the returned text is checked.
                qint64 number = 0;
                QCOMPARE(Message::Add_Message(db, tool, QStringLiteral("VESTRA"), QStringLiteral("STOP"), QString(),
                                              &number),
                         kReadCutShortText);
            } else {
                QCOMPARE(Message::Get_Message(db, tool).status, kReadCutShortText);
            }
        }
        QCOMPARE(waiting(db), waitingAfter);
    }

    void refusedMessageIsNotQueued_data() { test::addEngineRows(); }

    // A 101-character message and an empty recipient are each refused with a non-empty text and
    // queue nothing. Once the connection is closed, both Add_Message and Get_Message return
    // kConnectionClosedText.
    void refusedMessageIsNotQueued()
    {
        QFETCH(Engine, engine);
        auto dir = test::tempDir();
        Database db;
        VESTRA_OPEN_FIXTURE(db, engine, *dir);
        QVERIFY(!Message::Add_Message(db, QStringLiteral("EDS1"), QStringLiteral("VESTRA"), QString(101, QLatin1Char('M')), QString())
                     .isEmpty());
        QVERIFY(!Message::Add_Message(db, QString(), QStringLiteral("VESTRA"), QStringLiteral("STOP"), QString()).isEmpty());
        QCOMPARE(waiting(db), 0);
        db.close();
        QCOMPARE(Message::Add_Message(db, QStringLiteral("EDS1"), QStringLiteral("VESTRA"), QStringLiteral("STOP"), QString()),
                 kConnectionClosedText);
        QCOMPARE(Message::Get_Message(db, QStringLiteral("EDS1")).status, kConnectionClosedText);
    }

    void exchangeBetweenProcesses_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<int>("receivers");
        for (Engine e : test::engines()) {
            QTest::addRow("%s one receiver", qPrintable(test::engineName(e))) << e << 1;
            QTest::addRow("%s two receivers on one recipient", qPrintable(test::engineName(e))) << e << 2;
        }
    }

    // Ten thousand messages from one process to others: none lost, none
    // handed out twice, and a single receiver gets them in order.
    void exchangeBetweenProcesses()
    {
        QFETCH(Engine, engine);
        QFETCH(int, receivers);
        VESTRA_REQUIRE_ENGINE(engine);
        constexpr int kMessages = 10000;
        auto dir = test::tempDir();
        // This uses a named database rather than a fixture, so the peer processes can open the
        // same one.
        const QString database = test::newDatabaseName(engine, *dir);
        Database db;
        QVERIFY(test::openNamed(db, database));
        QVERIFY(ensureSchema(db));

        // The receivers start first and the sender last. The sender is also told how many
        // receivers there are.
        std::vector<std::unique_ptr<QProcess>> peers;
        for (int i = 0; i < receivers; ++i)
            peers.push_back(startPeer(database, {QStringLiteral("receive"), QStringLiteral("EDS1")}));
        peers.push_back(startPeer(database, {QStringLiteral("send"), QStringLiteral("EDS1"), QStringLiteral("VESTRA"),
                                             QString::number(kMessages), QString::number(receivers)}));
        QList<int> received;
        QList<int> firstReceiver;
        // Peers are waited on in start order, so index 0 is the first receiver. Every non-empty
        // line a peer prints is read as a message number.
        for (size_t i = 0; i < peers.size(); ++i) {
            QProcess& p = *peers[i];
            // 300000 ms gives each peer up to five minutes.
            QVERIFY2(p.waitForFinished(300000), "a peer did not finish");
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
            for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
                if (!line.isEmpty()) {
                    received << line.toInt();
                    if (i == 0)
                        firstReceiver << line.toInt();
                }
        }
        // After sorting, the list must be exactly 0 to 9999. A lost message shifts the values, and
        // a message handed out twice repeats one.
        QCOMPARE(received.size(), kMessages);
        std::sort(received.begin(), received.end());
        for (int i = 0; i < kMessages; ++i)
            QCOMPARE(received.at(i), i);
        // Order is checked only with a single receiver, since two receivers take turns freely.
        if (receivers == 1)
            QVERIFY(std::is_sorted(firstReceiver.begin(), firstReceiver.end()));
        QCOMPARE(waiting(db), 0);
    }
};

QTEST_MAIN(TestMessageQueue)
#include "test_message_queue.moc"
