#include "batch_execution/baseline_posting.h"
#include "platform/event_yield.h"
#include "sample_fixture.h"
#include "support/lock_holder.h"

#include <functional>
#include <optional>

using namespace vestra;
using namespace vestra::test;

namespace {

// Two parameters read every minute from 12:07 AM to 12:21 AM: P1 = the minute,
// P2 = 100 + the minute. P1 has an older reading the day before; P2 has none
// (only a Null one). Labels: '1' on P1 and '-1' on P2 at 12:10; '-1' on P1
// at 12:13 (between grid steps); '1' on P2's Null reading at 12:15; '1' on
// P1 at 12:20. P2's 12:14 reading has the quality Q14.
bool seedMinuteReadings(SampleFixture& f)
{
    bool ok = f.reading("P1", QDateTime(QDate(2010, 3, 6), QTime(23, 50)), "3", "Old")
        && f.reading("P2", QDateTime(QDate(2010, 3, 6), QTime(23, 40)), "");
    for (int m = 7; ok && m <= 21; ++m) {
        const QString p1Status = m == 10 || m == 20 ? "1" : m == 13 ? "-1" : "0";
        const QString p2Status = m == 10 ? "-1" : m == 15 ? "1" : "0";
        ok = f.reading("P1", day7(0, m), QString::number(m), "Normal", p1Status)
            && f.reading("P2", day7(0, m), m == 15 ? QString() : QString::number(100 + m), m == 14 ? "Q14" : "Normal",
                         p2Status);
    }
    return ok;
}

const QStringList kMinuteReadingsOnFiveMinutes = {
    "12:00 am|P1|3|Old|0",   "12:00 am|P2| | |0",       "12:05 am|P1|3|Old|0",    "12:05 am|P2| | |0",
    "12:10 am|P1|10|Normal|-1", "12:10 am|P2|110|Normal|-1", "12:15 am|P1|15|Normal|1", "12:15 am|P2|114|Q14|1",
    "12:20 am|P1|20|Normal|1",  "12:20 am|P2|120|Normal|1",
};

// Readings of the parameters at every minute from midnight of day 7 on, the
// minute as value and status '0'; special gives the value and status of a
// reading that differs (an empty value for Null).
using Special = std::function<std::optional<QPair<QString, QString>>(const QString& parameter, int minute)>;
bool seedEveryMinute(SampleFixture& f, const QStringList& parameters, int minutes, const Special& special = {})
{
    Transaction tx(f.db);
    for (int m = 0; m < minutes; ++m)
        for (const QString& p : parameters) {
            const auto other = special ? special(p, m) : std::nullopt;
            if (!f.reading(p, day7(0, 0).addSecs(m * 60), other ? other->first : QString::number(m), "Normal",
                           other ? other->second : QString("0")))
                return false;
        }
    return tx.commit();
}

// A previous posting's rows in both sample tables, enough of them to be
// removed in several parts: parameter OLD, one row a minute the year before.
bool seedPreviousPosting(SampleFixture& f, int rows)
{
    return f.db.exec("INSERT INTO ANALYSIS_SAMPLES (TIME_STEP, PARAMETER_ID, SAMPLE_VALUE, SAMPLE_QUALITY, "
                     "EVENT_STATUS) WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < ?) "
                     "SELECT ?, 'OLD', CAST(I AS VARCHAR(20)), 'Normal', '0' FROM N",
                     {rows, day7(0, 0).addYears(-1)})
        && f.db.exec("INSERT INTO ANALYSIS_SAMPLE_BASE (TIME_STEP, PARAMETER_ID, SAMPLE_VALUE, SAMPLE_QUALITY, "
                     "EVENT_STATUS) SELECT TIME_STEP, PARAMETER_ID, SAMPLE_VALUE, SAMPLE_QUALITY, EVENT_STATUS "
                     "FROM ANALYSIS_SAMPLES");
}

} // namespace

class TestBaselinePosting : public QObject {
    Q_OBJECT

private slots:
    void onTheGrid_data() { addEngineRows(); }
    void onTheGrid()
    {
        QFETCH(Engine, engine);
        OPEN_SAMPLE_FIXTURE(f, engine);
        QVERIFY(seedMinuteReadings(f));
        QDateTime start = day7(0, 5), end = day7(23, 59);
        QVERIFY(PostBaselineDataByInterval(f.ctx, "B1", "L1", start, end, true, 5));
        QCOMPARE(f.rows(), kMinuteReadingsOnFiveMinutes);
        QCOMPARE(f.rows("ANALYSIS_SAMPLE_BASE"), kMinuteReadingsOnFiveMinutes);
        QCOMPARE(start, day7(0, 0));
        QCOMPARE(end, day7(0, 20));
        QCOMPARE(firstColumn(f.db, "SELECT POLLING_RATE FROM ANALYSIS_BATCHES"), QStringList{"5"});
        QVERIFY(f.dialogs.entries().isEmpty());

        // A second posting replaces the first.
        start = day7(0, 0);
        end = day7(0, 12);
        QVERIFY(PostBaselineDataByInterval(f.ctx, "B1", "L1", start, end, true, 10));
        QCOMPARE(f.rows(), (QStringList{"12:00 am|P1|3|Old|0", "12:00 am|P2| | |0", "12:10 am|P1|10|Normal|-1",
                                        "12:10 am|P2|110|Normal|-1"}));
        QCOMPARE(end, day7(0, 10));
    }

    // More rows than one statement writes.
    void manyRows_data() { addEngineRows(); }
    void manyRows()
    {
        QFETCH(Engine, engine);
        OPEN_SAMPLE_FIXTURE(f, engine);
        for (int m = 0; m < 250; ++m)
            QVERIFY(f.reading(m % 2 ? "P1" : "P2", day7(0, 0).addSecs(m * 60), QString::number(m)));
        QDateTime start = day7(0, 0), end = day7(23, 59);
        QVERIFY(PostBaselineDataByInterval(f.ctx, "B1", "L1", start, end, true, 1));
        const QStringList rows = f.rows();
        QCOMPARE(rows.size(), 500); // 12:00 AM to 4:09 AM, two parameters
        QCOMPARE(rows.mid(0, 4), (QStringList{"12:00 am|P1| | |0", "12:00 am|P2|0|Normal|0", "12:01 am|P1|1|Normal|0",
                                              "12:01 am|P2|0|Normal|0"}));
        QCOMPARE(rows.last(), QString("04:09 am|P2|248|Normal|0"));
        QCOMPARE(f.rows("ANALYSIS_SAMPLE_BASE"), rows);
    }

    // Without a location every parameter of the range is posted, nothing is
    // looked up before the range, and the batch and the end stay as they were.
    void withoutLocation_data() { addEngineRows(); }
    void withoutLocation()
    {
        QFETCH(Engine, engine);
        OPEN_SAMPLE_FIXTURE(f, engine);
        QVERIFY(f.reading("P1", QDateTime(QDate(2010, 3, 6), QTime(23, 50)), "3"));
        QVERIFY(f.reading("P1", day7(0, 4), "4"));
        QVERIFY(f.reading("P3", day7(0, 2), "7", "Q"));
        QVERIFY(f.reading("P3", day7(0, 5), "8", "Q"));
        QDateTime start = day7(0, 0), end = day7(0, 5);
        QVERIFY(PostBaselineDataByInterval(f.ctx, "B1", "", start, end, true, 2));
        QCOMPARE(f.rows(), (QStringList{"12:00 am|P1| | |0", "12:00 am|P3| | |0", "12:02 am|P1| | |0",
                                        "12:02 am|P3|7|Q|0", "12:04 am|P1|4|Normal|0", "12:04 am|P3|7|Q|0"}));
        QCOMPARE(end, day7(0, 5));
        QCOMPARE(firstColumn(f.db, "SELECT POLLING_RATE FROM ANALYSIS_BATCHES"), QStringList{"2"});
    }

    // A location without readings in the range gives the message and empty
    // tables, and does not stop a later posting that has grid steps without
    // readings (the abort flag stays clear).
    void noSampleData_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("interactive");
        for (Engine e : engines()) {
            QTest::newRow(qPrintable(engineName(e) + " interactive")) << e << true;
            QTest::newRow(qPrintable(engineName(e) + " batch mode")) << e << false;
        }
    }
    void noSampleData()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, interactive);
        OPEN_SAMPLE_FIXTURE(f, engine);
        QVERIFY(seedMinuteReadings(f));
        QDateTime start = day7(0, 0), end = day7(23, 59);
        QVERIFY(PostBaselineDataByInterval(f.ctx, "B1", "L1", start, end, true, 5));

        f.ctx.batchExecuting = !interactive;
        QDateTime emptyStart = day7(0, 0), emptyEnd = day7(23, 59);
        QVERIFY(!PostBaselineDataByInterval(f.ctx, "B1", "L2", emptyStart, emptyEnd, interactive, 5));
        const QString text = "No sample data for this location and/or date range!";
        if (interactive) {
            QCOMPARE(f.dialogs.messages(), QStringList{text});
            QCOMPARE(f.dialogs.entries().first().title, QString("Post Baseline Data"));
        } else {
            QVERIFY(f.dialogs.entries().isEmpty());
            QCOMPARE(f.status.text(), text);
            QCOMPARE(f.batchLog(), text + "\r\n");
        }
        QVERIFY(!f.ctx.abortFlag);
        QCOMPARE(f.rows(), QStringList());
        QCOMPARE(f.rows("ANALYSIS_SAMPLE_BASE"), QStringList());

        // Readings that are all Null or 'NA' are no data either.
        QVERIFY(f.reading("P3", day7(1, 0), "NA"));
        QVERIFY(f.reading("P3", day7(1, 1), ""));
        QVERIFY(!PostBaselineDataByInterval(f.ctx, "B1", "L2", emptyStart, emptyEnd, interactive, 5));
        QVERIFY(!f.ctx.abortFlag);

        QVERIFY(PostBaselineDataByInterval(f.ctx, "B1", "L1", start, end, interactive, 5));
        QCOMPARE(f.rows(), kMinuteReadingsOnFiveMinutes);
    }

    // The abort flag ends a posting at a grid step without readings while a
    // batch executes; a flag left from an earlier execution stops nothing.
    void abortFlag_data()
    {
        QTest::addColumn<bool>("executing");
        QTest::addColumn<bool>("posted");
        QTest::newRow("during an execution") << true << false;
        QTest::newRow("left over after one") << false << true;
    }
    void abortFlag()
    {
        QFETCH(bool, executing);
        QFETCH(bool, posted);
        OPEN_SAMPLE_FIXTURE(f, Engine::SQLite);
        QVERIFY(seedMinuteReadings(f));
        f.ctx.batchExecuting = executing;
        f.ctx.abortFlag = true;
        QDateTime start = day7(0, 0), end = day7(23, 59);
        QCOMPARE(PostBaselineDataByInterval(f.ctx, "B1", "L1", start, end, false, 5), posted);
        QCOMPARE(f.rows(), posted ? kMinuteReadingsOnFiveMinutes : QStringList());
        QCOMPARE(f.status.text(), QString());
        QVERIFY(f.dialogs.entries().isEmpty());
    }

    // Readings at every grid step leave no step without readings to yield at:
    // window events still run at every step, Abort is seen after the next of
    // them, and another session writes while the posting goes on. An aborted
    // posting leaves both tables empty, rows it had written included.
    void denseReadings_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<int>("abortAt"); // the yield at which Abort is pressed; 0 for never
        for (Engine e : engines()) {
            QTest::newRow(qPrintable(engineName(e) + " posted")) << e << 0;
            QTest::newRow(qPrintable(engineName(e) + " aborted")) << e << 300;
        }
    }
    void denseReadings()
    {
        QFETCH(Engine, engine);
        QFETCH(int, abortAt);
        OPEN_SAMPLE_FIXTURE(f, engine);
        constexpr int kMinutes = 600;
        QVERIFY(seedEveryMinute(f, {"P1", "P2"}, kMinutes));
        Database other;
        QVERIFY2(openNamed(other, typedName(f.db)), qPrintable(other.lastError().text));
        if (engine == Engine::SQLite)
            QVERIFY(other.exec("PRAGMA busy_timeout=3000"));

        int yields = 0;
        qsizetype rowsAtAbort = -1;
        bool otherWrote = false;
        const YieldHook previous = setYieldHook([&] {
            ++yields;
            if (yields == 200)
                otherWrote = other.exec("INSERT INTO LOCATIONS VALUES ('L9', 'West Plant', 9)");
            if (yields == abortAt) {
                rowsAtAbort = f.rows().size();
                f.ctx.abortFlag = true;
            }
        });
        f.ctx.batchExecuting = true;
        SampleRoutineOptions options;
        options.rowsPerWrite = 100;
        QDateTime start = day7(0, 0), end = day7(23, 59);
        const bool posted = PostBaselineDataByInterval(f.ctx, "B1", "L1", start, end, false, 1, options);
        setYieldHook(previous);

        QVERIFY2(otherWrote, qPrintable(other.lastError().text));
        QCOMPARE(f.status.text(), QString());
        if (abortAt) {
            QVERIFY(!posted);
            QCOMPARE(yields, abortAt);
            QVERIFY2(rowsAtAbort > 0 && rowsAtAbort < 2 * kMinutes, qPrintable(QString::number(rowsAtAbort)));
            QCOMPARE(f.rows(), QStringList());
            QCOMPARE(f.rows("ANALYSIS_SAMPLE_BASE"), QStringList());
        } else {
            QVERIFY(posted);
            QVERIFY2(yields > kMinutes, qPrintable(QString::number(yields)));
            QCOMPARE(f.rows().size(), 2 * kMinutes);
            QCOMPARE(f.rows("ANALYSIS_SAMPLE_BASE"), f.rows());
        }
    }

    // A posting onto the tables of a previous one removes that one's rows a
    // part at a time with window events between the parts, in which another
    // session writes; an Abort pressed then is heeded once both tables are
    // empty. On PostgreSQL the tables go at once, in parts only while another
    // session reads them (which TRUNCATE would wait for).
    void ontoPreviousPosting_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("readElsewhere");
        QTest::addColumn<bool>("abort");
        for (const bool abort : {false, true}) {
            const QString outcome = abort ? QStringLiteral(" aborted") : QStringLiteral(" posted");
            QTest::newRow(qPrintable("SQLite" + outcome)) << Engine::SQLite << false << abort;
            QTest::newRow(qPrintable("PostgreSQL" + outcome)) << Engine::PostgreSQL << false << abort;
            QTest::newRow(qPrintable("PostgreSQL read elsewhere" + outcome)) << Engine::PostgreSQL << true << abort;
        }
    }
    void ontoPreviousPosting()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, readElsewhere);
        QFETCH(bool, abort);
        OPEN_SAMPLE_FIXTURE(f, engine);
        QVERIFY(seedMinuteReadings(f));
        // The server's own vacuum of the seeded rows would be another session
        // holding the tables, at a moment of its choosing.
        if (engine == Engine::PostgreSQL) {
            for (const char* table : {"ANALYSIS_SAMPLES", "ANALYSIS_SAMPLE_BASE"})
                QVERIFY(f.db.exec(QStringLiteral("ALTER TABLE %1 SET (autovacuum_enabled = false)").arg(table)));
        }
        QVERIFY2(seedPreviousPosting(f, 30000), qPrintable(f.db.lastError().text));
        Database other, reader;
        QVERIFY2(openNamed(other, typedName(f.db)), qPrintable(other.lastError().text));
        if (engine == Engine::SQLite)
            QVERIFY(other.exec("PRAGMA busy_timeout=200"));
        if (readElsewhere) {
            QVERIFY2(openNamed(reader, typedName(f.db)), qPrintable(reader.lastError().text));
            QVERIFY(reader.begin() && reader.exec("SELECT COUNT(*) FROM ANALYSIS_SAMPLES"));
        }

        const QString previousRows = "SELECT (SELECT COUNT(*) FROM ANALYSIS_SAMPLES WHERE PARAMETER_ID = 'OLD') + "
                                     "(SELECT COUNT(*) FROM ANALYSIS_SAMPLE_BASE WHERE PARAMETER_ID = 'OLD')";
        int yields = 0, emptyingYields = 0;
        bool otherWrote = false;
        const YieldHook previous = setYieldHook([&] {
            if (++yields == 1 && abort)
                f.ctx.abortFlag = true;
            if (firstColumn(other, previousRows).value(0) != "0" && ++emptyingYields == 1)
                otherWrote = other.exec("INSERT INTO LOCATIONS VALUES ('L9', 'West Plant', 9)");
        });
        f.ctx.batchExecuting = true;
        QDateTime start = day7(0, 0), end = day7(23, 59);
        const bool posted = PostBaselineDataByInterval(f.ctx, "B1", "L1", start, end, false, 5);
        setYieldHook(previous);
        if (readElsewhere)
            reader.rollback();

        QCOMPARE(posted, !abort);
        const QStringList expected = abort ? QStringList() : kMinuteReadingsOnFiveMinutes;
        QCOMPARE(f.rows(), expected);
        QCOMPARE(f.rows("ANALYSIS_SAMPLE_BASE"), expected);
        QVERIFY(f.dialogs.entries().isEmpty());
        QCOMPARE(f.status.text(), QString());
        if (engine == Engine::PostgreSQL && !readElsewhere) {
            QCOMPARE(emptyingYields, 0);
        } else {
            QVERIFY2(emptyingYields >= 2, qPrintable(QString::number(emptyingYields)));
            QVERIFY2(otherWrote, qPrintable(other.lastError().text));
        }
    }

    // A step's event status reaches its held rows where the posted rows are
    // written in parts too: three parameters read every minute of a day, on
    // the 2-minute grid; at 02:12 AM, where the 200th posted row falls, '1' on
    // P1, '-1' on P2 and no reading of P3.
    void eventStatusAcrossWrites_data() { addEngineRows(); }
    void eventStatusAcrossWrites()
    {
        QFETCH(Engine, engine);
        OPEN_SAMPLE_FIXTURE(f, engine);
        QVERIFY(seedEveryMinute(f, {"P1", "P2", "P3"}, 1440,
                                [](const QString& p, int m) -> std::optional<QPair<QString, QString>> {
                                    if (m != 132)
                                        return std::nullopt;
                                    if (p == "P3")
                                        return qMakePair(QString(), QString("0"));
                                    return qMakePair(QString::number(m), QString(p == "P1" ? "1" : "-1"));
                                }));
        QDateTime start = day7(0, 0), end = day7(23, 59);
        QVERIFY(PostBaselineDataByInterval(f.ctx, "B1", "", start, end, true, 2));
        const QStringList whole = f.rows();
        QCOMPARE(whole.size(), 3 * 720);
        QCOMPARE(whole.mid(198, 3), (QStringList{"02:12 am|P1|132|Normal|-1", "02:12 am|P2|132|Normal|-1",
                                                 "02:12 am|P3|131|Normal|-1"}));

        SampleRoutineOptions inParts;
        inParts.rowsPerWrite = 100;
        QVERIFY(PostBaselineDataByInterval(f.ctx, "B1", "", start, end, true, 2, inParts));
        QCOMPARE(f.rows(), whole);
        QCOMPARE(f.rows("ANALYSIS_SAMPLE_BASE"), whole);
        QVERIFY(f.dialogs.entries().isEmpty());
    }

    // The export component's run: failures only in its text, no window events
    // between the steps, and no abort.
    void quietRun()
    {
        OPEN_SAMPLE_FIXTURE(f, Engine::SQLite);
        QVERIFY(seedMinuteReadings(f));
        QString failure;
        SampleRoutineOptions quiet;
        quiet.failureText = &failure;
        int yields = 0;
        const YieldHook previous = setYieldHook([&yields] { ++yields; });
        QDateTime start = day7(0, 0), end = day7(23, 59);
        QVERIFY(!PostBaselineDataByInterval(f.ctx, "B1", "L2", start, end, false, 5, quiet));
        QCOMPARE(failure, QString("No sample data for this location and/or date range!"));
        failure.clear();
        QVERIFY(!PostBaselineDataByDateRange(f.ctx, "B1", "L2", start, end, false, quiet));
        QCOMPARE(failure, QString("No sample data for this location and/or date range!"));
        f.ctx.batchExecuting = true;
        f.ctx.abortFlag = true;
        yields = 0;
        QVERIFY(PostBaselineDataByInterval(f.ctx, "B1", "L1", start, end, false, 5, quiet));
        QCOMPARE(f.rows(), kMinuteReadingsOnFiveMinutes);
        QCOMPARE(yields, 2); // the two look-backs only
        setYieldHook(previous);
        QVERIFY(f.dialogs.entries().isEmpty());
        QCOMPARE(f.status.text(), QString());
        QCOMPARE(f.batchLog(), QString());
    }

    void pollingRateBelowOne()
    {
        OPEN_SAMPLE_FIXTURE(f, Engine::SQLite);
        QVERIFY(seedMinuteReadings(f));
        QDateTime start = day7(0, 0), end = day7(23, 59);
        QVERIFY(!PostBaselineDataByInterval(f.ctx, "B1", "L1", start, end, true, 0));
        QCOMPARE(f.dialogs.messages(),
                 QStringList{"Polling Rate must be a whole number of minutes greater than zero."});
        QCOMPARE(start, day7(0, 0));
    }

    // Posted as stored: no grid, Null and 'NA' readings kept; the batch starts
    // at midnight of the first day and has no polling rate.
    void byDateRange_data() { addEngineRows(); }
    void byDateRange()
    {
        QFETCH(Engine, engine);
        OPEN_SAMPLE_FIXTURE(f, engine);
        QVERIFY(f.reading("P1", day7(0, 7), "1.5", "Normal", "0"));
        QVERIFY(f.reading("P2", day7(0, 7), "NA", "Normal", "1"));
        QVERIFY(f.reading("P1", day7(0, 16), "", "Normal", "0"));
        QVERIFY(f.reading("P2", day7(0, 16), "5", "Normal", "0"));
        QVERIFY(f.reading("P1", day7(13, 2), "2", "Normal", "-1"));
        QVERIFY(f.reading("P2", day7(13, 2), "6", "Normal", "1"));
        QVERIFY(f.reading("P2", day7(14, 0), "9"));
        QDateTime start = day7(0, 5), end = day7(13, 30);
        QVERIFY(PostBaselineDataByDateRange(f.ctx, "B1", "L1", start, end, true));
        const QStringList expected = {"12:07 am|P1|1.5|Normal|1", "12:07 am|P2|NA|Normal|1", "12:16 am|P1||Normal|0",
                                      "12:16 am|P2|5|Normal|0",   "01:02 pm|P1|2|Normal|-1", "01:02 pm|P2|6|Normal|-1"};
        QCOMPARE(f.rows(), expected);
        QCOMPARE(f.rows("ANALYSIS_SAMPLE_BASE"), expected);
        QCOMPARE(start, day7(0, 7));
        QCOMPARE(end, day7(13, 2));
        Query q(f.db);
        QVERIFY(q.exec("SELECT START_DATE, POLLING_RATE FROM ANALYSIS_BATCHES") && q.next());
        QCOMPARE(q.dateTime(0), day7(0, 0));
        QCOMPARE(q.text(1), QString("0"));
        QVERIFY(f.dialogs.entries().isEmpty());
    }

    void byDateRangeWithoutData_data() { addEngineRows(); }
    void byDateRangeWithoutData()
    {
        QFETCH(Engine, engine);
        OPEN_SAMPLE_FIXTURE(f, engine);
        QVERIFY(f.reading("P1", day7(0, 7), "1.5"));
        QDateTime start = day7(0, 0), end = day7(23, 59);
        QVERIFY(PostBaselineDataByDateRange(f.ctx, "B1", "L1", start, end, true));
        for (const QString& location : {QString(), QString("L2")}) {
            QDateTime s = day7(0, 0), e = day7(23, 59);
            QVERIFY(!PostBaselineDataByDateRange(f.ctx, "B1", location, s, e, false));
            QCOMPARE(f.status.text(), QString("No sample data for this location and/or date range!"));
            QVERIFY(!f.ctx.abortFlag);
        }
        QCOMPARE(f.rows(), QStringList());
        QCOMPARE(f.rows("ANALYSIS_SAMPLE_BASE"), QStringList());
        QCOMPARE(firstColumn(f.db, "SELECT POLLING_RATE FROM ANALYSIS_BATCHES"), QStringList{"0"});
    }
};

QTEST_MAIN(TestBaselinePosting)
#include "test_baseline_posting.moc"
