/*
 * Tests FlagEventsInResultsArchive, which marks the archived results of an event run with
 * EVENT_STATUS '1' from the event start onward. It is run for a batch on an hourly polling grid
 * and for one by date range, on each database engine. seedRuns builds two batches with archive
 * rows. flagged and markedSamples read the marks back from the archive and from ANALYSIS_SAMPLES,
 * and the two sets must match. Further cases check the refusals for a run without results, an
 * unknown run and a baseline run, refusal while a batch executes here or in another program, and
 * that connecting to another database during the work's yields is refused.
 */
#include "data_import/event_reflagging.h"
#include "foundation/oracle_connect.h"
#include "platform/database_lock.h"
#include "platform/event_yield.h"
#include "support/batch_fixture.h"
#include "support/lock_holder.h"

#include <QLabel>
#include <QTest>

using namespace vestra;

namespace {

QDateTime at(int day, int hour, int minute = 0)
{
    // Builds a local wall-clock time on the given day of March 2010.
    return wallClockTime(QDate(2010, 3, day), QTime(hour, minute));
}

// Batch B1 on the hourly grid (polling 60) and B2 by date range (polling 0),
// each with a baseline run and an event run of CN at 5 with PAT1; archived
// results with '0' at every time step of the runs named.
bool seedRuns(Database& db)
{
    // B1 polls at '60' and B2 at '0'. Both span day 7 at 00:00 to day 8 at 23:59.
    bool ok = db.exec("INSERT INTO ANALYSIS_BATCHES (BATCH_ID, LOCATION_ID, CONFIGURATION_ID, START_DATE, END_DATE, "
                      "POLLING_RATE) VALUES ('B1', 'L1', 'CFG1', ?, ?, '60'), ('B2', 'L1', 'CFG1', ?, ?, '0')",
                      {at(7, 0), at(8, 23, 59), at(7, 0), at(8, 23, 59)});
    ok = ok && db.exec("INSERT INTO ANALYSIS_RUNS (BATCH_ID, RUN_ID, RUN_DESCRIPTION) VALUES ('B1', '1', '1-Baseline')");
    // Runs 2 and 3 start their event at 06:00 on day 7 and run 4 at 06:10. Run 3 gets no archive
    // rows, which makes it the "No results posted!" case.
    ok = ok && db.exec("INSERT INTO ANALYSIS_RUNS (BATCH_ID, RUN_ID, RUN_DESCRIPTION, EVENT_START_TIME_STEP, "
                       "CONTAMINANT_ID, CONTAMINANT_CONCENTRATION, PATTERN_ID) VALUES "
                       "('B1', '2', 'event on the grid', ?, 'CN', '5', 'PAT1'), "
                       "('B1', '3', 'event without results', ?, 'CN', '5', 'PAT1'), "
                       "('B2', '4', 'event by date range', ?, 'CN', '5', 'PAT1')",
                       {at(7, 6), at(7, 6), at(7, 6, 10)});
    // Writes 48 hourly steps each for runs 1 and 2. Run 4's steps sit 10 minutes past each hour,
    // so its first mark, 06:10, is off the hourly grid. In total there are 3 × 48 = 144 rows with
    // status '0'.
    for (int hour = 0; ok && hour < 48; ++hour) {
        const QDateTime grid = at(7, 0).addSecs(hour * 3600);
        ok = db.exec("INSERT INTO ANALYSIS_RESULTS_ARCHIVE (BATCH_ID, RUN_ID, TIME_STEP, EVENT_STATUS) VALUES "
                     "('B1', '1', ?, '0'), ('B1', '2', ?, '0'), ('B2', '4', ?, '0')",
                     {grid, grid, grid.addSecs(600)});
    }
    return ok;
}

// Filters by RUN_ID alone, with no batch, which works because the seeded run IDs differ across
// batches.
QList<QDateTime> flagged(Database& db, const QString& runId)
{
    QList<QDateTime> out;
    Query q(db);
    q.exec("SELECT TIME_STEP FROM ANALYSIS_RESULTS_ARCHIVE WHERE RUN_ID = ? AND EVENT_STATUS = '1' ORDER BY TIME_STEP",
           {runId});
    while (q.next())
        out << q.dateTime(0);
    return out;
}

QList<QDateTime> markedSamples(Database& db)
{
    QList<QDateTime> out;
    Query q(db);
    // DISTINCT merges sample rows that share a time step, so the list can be compared one-to-one
    // with the archive marks.
    q.exec("SELECT DISTINCT TIME_STEP FROM ANALYSIS_SAMPLES WHERE EVENT_STATUS = '1' ORDER BY TIME_STEP");
    while (q.next())
        out << q.dateTime(0);
    return out;
}

} // namespace

class TestEventReflagging : public QObject {
    Q_OBJECT

private slots:
    void eventMarksCopied_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("runId");
        QTest::addColumn<QDateTime>("firstMark");
        for (const Engine engine : test::engines()) {
            const char* e = engine == Engine::SQLite ? "sqlite" : "postgresql";
            QTest::addRow("%s: polling grid", e) << engine << "2" << at(7, 6);
            QTest::addRow("%s: date range", e) << engine << "4" << at(7, 6, 10);
        }
    }
    void eventMarksCopied()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, runId);
        QFETCH(QDateTime, firstMark);
        OPEN_BATCH_LIBRARY(lib, engine);
        QVERIFY(seedRuns(lib.db));
        // Concatenates ID, start and polling rate so that any change to a batch row alters the
        // list.
        const QStringList batchesBefore =
            test::firstColumn(lib.db, "SELECT BATCH_ID || START_DATE || POLLING_RATE FROM ANALYSIS_BATCHES");
        QLabel status;
        QVERIFY(FlagEventsInResultsArchive(lib.ctx, &status, runId));
        QCOMPARE(lib.dialogs.messages(), QStringList{});
        QCOMPARE(status.text(), QStringLiteral("Posting Event Data..."));

        const QList<QDateTime> marks = flagged(lib.db, runId);
        QVERIFY(!marks.isEmpty());
        QCOMPARE(marks.first(), firstMark);
        QCOMPARE(marks, markedSamples(lib.db));
        // Every archive row of the run that is not marked '1' must now be NULL, so the 48 rows
        // split into marks and nulls and no '0' is left.
        QCOMPARE(test::scalar(lib.db, "SELECT COUNT(*) FROM ANALYSIS_RESULTS_ARCHIVE WHERE RUN_ID = ? "
                                      "AND EVENT_STATUS IS NULL",
                              {runId}),
                 48 - int(marks.size()));
        // Other runs' archives and the batch rows stay as they were.
        QCOMPARE(test::scalar(lib.db, "SELECT COUNT(*) FROM ANALYSIS_RESULTS_ARCHIVE WHERE RUN_ID = '1' "
                                      "AND EVENT_STATUS = '0'"),
                 48);
        // The run's batch keeps its polling rate and start, whether it is on the grid or by date
        // range.
        QCOMPARE(test::firstColumn(lib.db, "SELECT BATCH_ID || START_DATE || POLLING_RATE FROM ANALYSIS_BATCHES"),
                 batchesBefore);
    }

    void connectingWhileReflagging_data() { test::addEngineRows(); }

    // Connecting to another database while the re-flagging lets window events
    // run is refused with a box naming it; it marks what it marks alone.
    void connectingWhileReflagging()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QVERIFY(seedRuns(lib.db));
        // Saved so the test can prove the refused connect left the shared connection in place.
        Database* const connection = lib.ctx.sharedConnection;
        bool tried = false;
        // Attempts the connect at each yield until one attempt fails. tried records that failure,
        // which is the refusal the test expects.
        const YieldHook previous = setYieldHook([&] {
            if (!tried)
                tried = !ConnectOracle(lib.ctx, lib.dir->filePath("other.db"), {}, {});
        });
        const bool ok = FlagEventsInResultsArchive(lib.ctx, nullptr, "2");
        // The hook is restored before any check, because a failing QVERIFY returns at once and
        // would otherwise leave it installed for later tests.
        setYieldHook(previous);
        QVERIFY(tried);
        QVERIFY(ok);
        QCOMPARE(lib.dialogs.messages(), QStringList{"A re-flagging of archived results is running.  Wait until it "
                                                     "has finished before connecting to a database."});
        QCOMPARE(lib.ctx.sharedConnection, connection);
        const QList<QDateTime> marks = flagged(lib.db, "2");
        // The first mark is still the event start, so the refused connect did not disturb the
        // marking.
        QCOMPARE(marks.value(0), at(7, 6));
        QCOMPARE(marks, markedSamples(lib.db));
    }

    void refusals_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("runId");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("samplesKept");
        for (const Engine engine : test::engines()) {
            const char* e = engine == Engine::SQLite ? "sqlite" : "postgresql";
            // The KEEP sample survives when the run has no results or is unknown, but is gone for
            // the baseline run. That refusal therefore comes after the samples table has been
            // cleared.
            QTest::addRow("%s: no results", e) << engine << "3" << "No results posted!" << true;
            QTest::addRow("%s: unknown run", e) << engine << "77" << "Run not found!" << true;
            QTest::addRow("%s: baseline run", e)
                << engine << "1" << "Run 1 has no event to post (event start, contaminant or concentration missing)."
                << false;
        }
    }
    void refusals()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, runId);
        QFETCH(QString, message);
        QFETCH(bool, samplesKept);
        OPEN_BATCH_LIBRARY(lib, engine);
        QVERIFY(seedRuns(lib.db));
        // A sample on day 1, outside both batches, which shows whether ANALYSIS_SAMPLES was
        // emptied.
        QVERIFY(lib.db.exec("INSERT INTO ANALYSIS_SAMPLES (TIME_STEP, PARAMETER_ID, SAMPLE_VALUE) VALUES (?, 'KEEP', '1')",
                            {at(1, 1)}));
        QVERIFY(!FlagEventsInResultsArchive(lib.ctx, nullptr, runId));
        QCOMPARE(lib.dialogs.messages(), QStringList{message});
        QCOMPARE(test::scalar(lib.db, "SELECT COUNT(*) FROM ANALYSIS_SAMPLES WHERE PARAMETER_ID = 'KEEP'"),
                 samplesKept ? 1 : 0);
        // 144 is 3 runs × 48 steps. None of them may have changed on a refusal.
        QCOMPARE(test::scalar(lib.db, "SELECT COUNT(*) FROM ANALYSIS_RESULTS_ARCHIVE WHERE EVENT_STATUS = '0'"), 144);
    }

    void refusedWhileABatchExecutes_data()
    {
        QTest::addColumn<bool>("inThisProgram");
        QTest::newRow("in this program") << true;
        QTest::newRow("in another program") << false;
    }
    void refusedWhileABatchExecutes()
    {
        QFETCH(bool, inThisProgram);
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QVERIFY(seedRuns(lib.db));
        // With inThisProgram the flag marks the execution in this process. Otherwise holder takes
        // the database's "execution" lock from outside.
        lib.ctx.batchExecuting = inThisProgram;
        // holder is declared outside the if so that the lock stays held through the call.
        test::LockHolder holder;
        if (!inThisProgram)
            QVERIFY((holder = test::holdLock(test::typedName(lib.db), "execution")).held());
        QVERIFY(!FlagEventsInResultsArchive(lib.ctx, nullptr, "2"));
        QCOMPARE(lib.dialogs.messages().size(), 1);
        // The message from another program is compared with the holder details removed. For the
        // in-process case only the single box is counted.
        if (!inThisProgram)
            QCOMPARE(test::withoutHolders(lib.dialogs.messages()), QStringList{kExecutionRunningText});
        QVERIFY(flagged(lib.db, "2").isEmpty());
    }
};

QTEST_MAIN(TestEventReflagging)
#include "test_event_reflagging.moc"
