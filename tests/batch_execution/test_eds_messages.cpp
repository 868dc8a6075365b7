// The message exchange with an EDS tool: sending, taking, judging one poll of
// a reply wait, and the wait itself.

#include "batch_execution/eds_messages.h"
#include "batch_execution/baseline_posting.h"
#include "platform/event_yield.h"
#include "support/batch_fixture.h"
#include "wait_seams.h"

#include <QLabel>
#include <QTest>

using namespace vestra;

namespace {

// The tool id every test uses as sender, recipient and current EDS.
const QString kTool = QStringLiteral("EDS1");

// One message put on the program queue before a poll: who sent it and its text.
struct Queued {
    QString sender;
    QString message;
};

// Points the context at the library folder, tool EDS1, batch B1 and run 1, and starts the reply
// wait now, so a poll is in time unless a test moves the start back.
void prepare(test::BatchLibrary& lib, QLabel& status)
{
    lib.ctx.systemStatus = &status;
    lib.ctx.programFolder = lib.dir->path();
    lib.ctx.currentEdsId = kTool;
    lib.ctx.currentBatchId = QStringLiteral("B1");
    lib.ctx.currentRunId = QStringLiteral("1");
    lib.ctx.replyWaitStart = QDateTime::currentDateTime();
}

// Reads the log for batch B1, or an empty array when there is none, in which case contains checks
// give false.
QByteArray batchLog(test::BatchLibrary& lib)
{
    QFile f(BatchLogPath(lib.ctx, QStringLiteral("B1")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Lets EdsReply values be stored in QTest data columns and fetched with QFETCH.
Q_DECLARE_METATYPE(EdsReply)

class TestEdsMessages : public QObject {
    Q_OBJECT

private slots:
    void sendAndGet_data() { test::addEngineRows(); }

    // A sent message reaches the tool; a refused one shows the queue's text in
    // red and leaves nothing queued.
    void sendAndGet()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QLabel status;
        prepare(lib, status);
        // The marker shows that a successful send clears the error text.
        QString error = QStringLiteral("untouched");
        QVERIFY(SendSystemMessage(lib.ctx, kTool, kProgramQueueName, QStringLiteral("START L1"),
                                  QStringLiteral("/data/eds_cfg_1.csv"), error));
        QCOMPARE(error, QString());
        Message::Received r;
        // GetSystemMessage takes the next message for kTool off the queue and fills the fields of
        // r.
        QVERIFY(GetSystemMessage(lib.ctx, kTool, r));
        QCOMPARE(r.status, QString());
        QCOMPARE(r.sender, kProgramQueueName);
        QCOMPARE(r.message, QStringLiteral("START L1"));
        QCOMPARE(r.argument, QStringLiteral("/data/eds_cfg_1.csv"));
        // A delivered message carries a positive number.
        QVERIFY(r.number > 0);

        // The queue refuses a message of 101 characters.
        QVERIFY(!SendSystemMessage(lib.ctx, kTool, kProgramQueueName, QString(101, QLatin1Char('M')), {}, error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(status.text(), error);
        // The context's statusHold must be set after the refusal.
        QVERIFY(lib.ctx.statusHold);
        QCOMPARE(test::scalar(lib.db, QStringLiteral("SELECT COUNT(*) FROM MESSAGES")), 0);
        // With the queue empty the call still returns true; the status field says no message was
        // found and the number is 0.
        QVERIFY(GetSystemMessage(lib.ctx, kTool, r));
        QCOMPARE(r.status, Message::kNoMessageFound);
        QCOMPARE(r.number, 0);
        QVERIFY(lib.dialogs.entries().isEmpty());
    }

    void withoutConnection()
    {
        RecordingDialogs dialogs;
        auto dir = test::tempDir();
        // The context has no open database.
        AppContext ctx(dialogs, SettingsStore(dir->filePath(QStringLiteral("s.ini"))));
        // Without a connection the error argument is left unchanged.
        QString error = QStringLiteral("kept");
        QVERIFY(!SendSystemMessage(ctx, kTool, kProgramQueueName, QStringLiteral("SHUTDOWN"), {}, error));
        QCOMPARE(error, QStringLiteral("kept"));
        Message::Received r;
        QVERIFY(!GetSystemMessage(ctx, kProgramQueueName, r));
        // Each call raises its own box, titled after the function with empty brackets.
        QCOMPARE(dialogs.entries().size(), 2);
        QCOMPARE(dialogs.entries().at(0).title, QStringLiteral("SendSystemMessage()"));
        QCOMPARE(dialogs.entries().at(1).title, QStringLiteral("GetSystemMessage()"));
        QCOMPARE(dialogs.entries().at(1).icon, Icon::Information);
    }

    // One poll: what waits on the queue, what is awaited, how the poll judges
    // it and what the status line then says.
    void checkEdsReply_data()
    {
        QTest::addColumn<QList<Queued>>("queued");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("late");
        // reply is the poll's verdict, status the status line after it, leftOnQueue the messages
        // still queued, and archived whether the run was archived.
        QTest::addColumn<EdsReply>("reply");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("leftOnQueue");
        QTest::addColumn<bool>("archived");
        const QString startDone = QStringLiteral("START L1 COMPLETED");
        // With an empty queue the verdict depends only on time: Waiting while in time, Failed with
        // "No Response From EDS!" once late.
        QTest::newRow("empty queue in time") << QList<Queued>{} << startDone << false << EdsReply::Waiting << "" << 0 << false;
        QTest::newRow("empty queue too late")
            << QList<Queued>{} << startDone << true << EdsReply::Failed << "No Response From EDS!" << 0 << false;
        // The awaited text matches in any case.
        QTest::newRow("awaited reply in lower case")
            << QList<Queued>{{kTool, "start l1 completed"}} << startDone << false << EdsReply::Arrived << "" << 0 << false;
        // The time-out counts only when the queue is empty; a message present at a late poll is
        // still taken.
        QTest::newRow("a message late is not a time-out")
            << QList<Queued>{{kTool, startDone}} << startDone << true << EdsReply::Arrived << "" << 0 << false;
        QTest::newRow("failed reply shown as it came")
            << QList<Queued>{{kTool, "START L1 FAILED"}} << startDone << false << EdsReply::Failed
            << "START L1 FAILED" << 0 << false;
        // A reply naming a different step is not the one awaited, so the poll goes on waiting and
        // shows it as unknown.
        QTest::newRow("restart reply while start awaited")
            << QList<Queued>{{kTool, "RESTART L1 COMPLETED"}} << startDone << false << EdsReply::Waiting
            << "Unknown message received: RESTART L1 COMPLETED" << 0 << false;
        // The poll takes only the first message: the EDS2 one is consumed and logged as skipped,
        // and the awaited reply from the tool stays for the next poll.
        QTest::newRow("reply from another sender is skipped")
            << QList<Queued>{{"EDS2", startDone}, {kTool, startDone}} << startDone << false << EdsReply::Waiting
            << "Unknown message received: START L1 COMPLETED" << 1 << false;
        QTest::newRow("failure from another sender is skipped")
            << QList<Queued>{{"EDS2", "START L1 FAILED"}} << startDone << false << EdsReply::Waiting
            << "Unknown message received: START L1 FAILED" << 0 << false;
        // An end processed reply while start processed is awaited fails the wait instead of being
        // skipped.
        QTest::newRow("end processed while start processed awaited")
            << QList<Queued>{{kTool, "TIMESTEP END PROCESSED"}} << "TIMESTEP START PROCESSED" << false
            << EdsReply::Failed << "Not Expecting: TIMESTEP END PROCESSED" << 0 << false;
        // The tool's own HELLO is consumed and shown as unknown, leaving the awaited reply queued.
        QTest::newRow("one message per poll")
            << QList<Queued>{{kTool, "HELLO"}, {kTool, startDone}} << startDone << false << EdsReply::Waiting
            << "Unknown message received: HELLO" << 1 << false;
        // Only the awaited end processed reply from the tool moves the result row into the
        // archive, which the counts below check.
        QTest::newRow("awaited end processed archives the run")
            << QList<Queued>{{kTool, "TIMESTEP END PROCESSED"}} << "TIMESTEP END PROCESSED" << false
            << EdsReply::Arrived << "" << 0 << true;
        QTest::newRow("end processed from another sender archives nothing")
            << QList<Queued>{{"EDS2", "TIMESTEP END PROCESSED"}} << "TIMESTEP END PROCESSED" << false
            << EdsReply::Waiting << "Unknown message received: TIMESTEP END PROCESSED" << 0 << false;
    }

    void checkEdsReply()
    {
        QFETCH(QList<Queued>, queued);
        QFETCH(QString, expected);
        QFETCH(bool, late);
        QFETCH(EdsReply, reply);
        QFETCH(QString, status);
        QFETCH(int, leftOnQueue);
        QFETCH(bool, archived);
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QLabel label;
        prepare(lib, label);
        // This sets a one-unit time-out; the late rows move the wait start 61 seconds back, which
        // this test takes to exceed it.
        lib.ctx.settings.EDSResponse = 1;
        if (late)
            lib.ctx.replyWaitStart = QDateTime::currentDateTime().addSecs(-61);
        // Registers a second application, EDS2, as the sender of the foreign rows.
        QVERIFY(lib.db.exec(QStringLiteral("INSERT INTO Applications VALUES ('EDS2', 'Tool Two')")));
        for (const Queued& q : queued)
            QCOMPARE(Message::Add_Message(lib.db, kProgramQueueName, q.sender, q.message, {}), QString());
        // A half-written run in the result tables must not be archived early.
        QVERIFY(lib.db.exec(QStringLiteral("INSERT INTO Analysis_Results (Application_ID, Location_ID, Time_Step, "
                                           "Detection_Indicator, Detection_Probability) VALUES ('EDS1', 'L1', ?, '0', 0)"),
                            {QDateTime(QDate(2010, 3, 7), QTime(1, 0))}));

        QCOMPARE(CheckEdsReply(lib.ctx, expected), reply);
        QCOMPARE(label.text(), status);
        // Counts the messages left unread on any queue.
        QCOMPARE(test::scalar(lib.db, QStringLiteral("SELECT COUNT(*) FROM MESSAGES")), leftOnQueue);
        QCOMPARE(test::scalar(lib.db, QStringLiteral("SELECT COUNT(*) FROM ANALYSIS_RESULTS_ARCHIVE WHERE "
                                                     "BATCH_ID = 'B1' AND RUN_ID = '1'")),
                 archived ? 1 : 0);
        // Archiving moves the row: it leaves ANALYSIS_RESULTS as it enters the archive.
        QCOMPARE(test::scalar(lib.db, QStringLiteral("SELECT COUNT(*) FROM ANALYSIS_RESULTS")), archived ? 0 : 1);
        // value(0) gives an empty Queued when nothing was queued, so a skip is expected in the log
        // exactly when the first queued message came from EDS2.
        QCOMPARE(batchLog(lib).contains("Skipped message from EDS2"), queued.value(0).sender == QLatin1String("EDS2"));
        QVERIFY(lib.dialogs.entries().isEmpty());
    }

    void earlierReplySkipped_data() { test::addEngineRows(); }

    // A reply queued before the message it would answer was sent (by a tool
    // left over from an earlier execution, say) is passed over; the reply to
    // the message arrives after it.
    void earlierReplySkipped()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QLabel label;
        prepare(lib, label);
        lib.ctx.settings.EDSResponse = 1;
        const QString started = QStringLiteral("TIMESTEP START PROCESSED");
        // This reply is queued before the message it would answer is sent.
        QCOMPARE(Message::Add_Message(lib.db, kProgramQueueName, kTool, QStringLiteral("TIMESTEP END PROCESSED"), {}),
                 QString());
        QVERIFY(SendToEds(lib.ctx, QStringLiteral("TIMESTEP START"), QStringLiteral("03/07/2010 12:00 AM")));
        // The proper reply is queued after the send.
        QCOMPARE(Message::Add_Message(lib.db, kProgramQueueName, kTool, started, {}), QString());

        // The first poll skips the earlier reply, shows it as unknown and logs it with its sender
        // and text.
        QCOMPARE(CheckEdsReply(lib.ctx, started), EdsReply::Waiting);
        QCOMPARE(label.text(), QStringLiteral("Unknown message received: TIMESTEP END PROCESSED"));
        QVERIFY(batchLog(lib).contains("Skipped message from EDS1: TIMESTEP END PROCESSED"));
        // The second poll finds the reply queued after the send.
        QCOMPARE(CheckEdsReply(lib.ctx, started), EdsReply::Arrived);
        // The one message left for the tool is the TIMESTEP START that SendToEds queued.
        QCOMPARE(test::scalar(lib.db, QStringLiteral("SELECT COUNT(*) FROM MESSAGES WHERE RECIPIENT = ?"), {kTool}), 1);
        // Skipping an end processed reply archives nothing.
        QCOMPARE(test::scalar(lib.db, QStringLiteral("SELECT COUNT(*) FROM ANALYSIS_RESULTS_ARCHIVE")), 0);
    }

    // The tool's end of a run that archives no result: a failure when the
    // run's data set held samples for it, else nothing was to be given.
    void endProcessedWithoutResults_data()
    {
        QTest::addColumn<bool>("samples");
        QTest::addColumn<EdsReply>("reply");
        QTest::addColumn<QString>("status");
        QTest::newRow("data set with samples") << true << EdsReply::Failed << "No Results From EDS!";
        QTest::newRow("empty data set") << false << EdsReply::Arrived << "";
    }

    void endProcessedWithoutResults()
    {
        QFETCH(bool, samples);
        QFETCH(EdsReply, reply);
        QFETCH(QString, status);
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QLabel label;
        prepare(lib, label);
        // A sample row gives the run's data set something the tool should have produced results
        // for.
        if (samples)
            QVERIFY(lib.db.exec(QStringLiteral("INSERT INTO ANALYSIS_SAMPLES (TIME_STEP, PARAMETER_ID, SAMPLE_VALUE, "
                                               "SAMPLE_QUALITY, EVENT_STATUS) VALUES (?, 'P_CL', '1.5', 'Normal', '0')"),
                                {QDateTime(QDate(2010, 3, 7), QTime(1, 10))}));
        QCOMPARE(Message::Add_Message(lib.db, kProgramQueueName, kTool, QStringLiteral("TIMESTEP END PROCESSED"), {}),
                 QString());

        // No result row exists in either case, so nothing is archived; only the presence of
        // samples turns the end into a failure, logged as an error.
        QCOMPARE(CheckEdsReply(lib.ctx, QStringLiteral("TIMESTEP END PROCESSED")), reply);
        QCOMPARE(label.text(), status);
        QCOMPARE(test::scalar(lib.db, QStringLiteral("SELECT COUNT(*) FROM ANALYSIS_RESULTS_ARCHIVE")), 0);
        QCOMPARE(batchLog(lib).contains("Error: No Results From EDS!"), samples);
    }

    // The wait polls until the reply, fails at the time-out, and gives up as
    // soon as the user aborts.
    void replyWait()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        test::WaitSeams seams;
        QLabel label;
        prepare(lib, label);
        // A time-out of two units.
        lib.ctx.settings.EDSResponse = 2;

        int yields = 0;
        // The hook runs at each yield of the wait; on the twentieth yield it queues the reply, so
        // the wait must keep polling across yields until the reply arrives.
        setYieldHook([&] {
            if (++yields == 20)
                Message::Add_Message(lib.db, kProgramQueueName, kTool, QStringLiteral("SHUTDOWN COMPLETED"), {});
        });
        QVERIFY(WaitForEdsReply(lib.ctx, QStringLiteral("SHUTDOWN COMPLETED")));
        // The wait leaves replyWaitStart set.
        QVERIFY(lib.ctx.replyWaitStart.isValid());
        QCOMPARE(label.text(), QString());

        // With a 100 ms unit the two-unit time-out is 200 ms, the least time the failed wait below
        // may take.
        setEdsResponseUnit(std::chrono::milliseconds(100));
        QElapsedTimer timer;
        timer.start();
        // The counter is already past 20, so nothing more is queued and the wait runs into its
        // time-out.
        QVERIFY(!WaitForEdsReply(lib.ctx, QStringLiteral("SHUTDOWN COMPLETED")));
        QVERIFY(timer.elapsed() >= 200);
        // Fewer than 5000 yields over at least 200 ms shows that the wait pauses between empty
        // polls instead of spinning.
        QVERIFY2(yields < 5000, "the wait sleeps between empty polls");
        QCOMPARE(label.text(), QStringLiteral("No Response From EDS!"));

        // 1000 units of 100 ms make a 100-second time-out, so the false return here comes from the
        // abort flag the hook sets at the first yield.
        lib.ctx.settings.EDSResponse = 1000;
        setYieldHook([&] { lib.ctx.abortFlag = true; });
        QVERIFY(!WaitForEdsReply(lib.ctx, QStringLiteral("STOP L1 COMPLETED")));
        // After the abort the status line reads the time-out text.
        QCOMPARE(label.text(), QStringLiteral("No Response From EDS!"));
    }
};

QTEST_MAIN(TestEdsMessages)
#include "test_eds_messages.moc"
