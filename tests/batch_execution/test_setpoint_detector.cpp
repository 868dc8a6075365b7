#include "batch_execution/setpoint_detector.h"

#include "batch_execution/launch_manager.h"
#include "batch_execution/results_archive.h"
#include "platform/event_yield.h"
#include "platform/row_stream.h"
#include "support/batch_fixture.h"
#include "batch_execution/results_fixture.h"

#include <QLabel>
#include <QTest>
#include <functional>

using namespace vestra;
using namespace vestra::test;

namespace {

const QDateTime kWindowEnd(QDate(2010, 3, 7), QTime(23, 59));

// Setpoints of a parameter; an empty text leaves that side unset.
bool setSetpoints(Database& db, const QString& parameter, const QString& lo, const QString& hi)
{
    const auto number = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s.toDouble()); };
    return db.exec(QStringLiteral("UPDATE PARAMETERS SET SETPOINT_LO = ?, SETPOINT_HI = ? WHERE PARAMETER_ID = ?"),
                   {number(lo), number(hi), parameter});
}

// A parameter of L1 with its type.
bool addParameter(Database& db, const QString& parameter, const QString& type)
{
    return db.exec(QStringLiteral("INSERT INTO PARAMETERS (PARAMETER_ID, PARAMETER_NAME, PARAMETER_TYPE_ID) "
                                  "VALUES (?, ?, ?)"),
                   {parameter, parameter, type}) &&
           db.exec(QStringLiteral("INSERT INTO LOCATION_PARAMETERS VALUES ('L1', ?)"), {parameter});
}

// What a window does at a yield of the detector: a write or a read of a list
// on the same connection.
void windowStatement(Database& db, bool write, int n)
{
    if (write) {
        QVERIFY2(db.exec(QStringLiteral("INSERT INTO LOCATIONS (LOCATION_ID, LOCATION_NAME) VALUES (?, 'WINDOW')"),
                         {QStringLiteral("W%1").arg(n)}),
                 qPrintable(db.lastError().text));
        return;
    }
    Query list(db);
    QVERIFY(list.exec(QStringLiteral("SELECT PARAMETER_ID FROM PARAMETERS ORDER BY PARAMETER_ID")));
    int rows = 0;
    while (list.next())
        ++rows;
    QVERIFY(rows > 0 && !list.failed());
}

// P_CL with setpoints 1 and 5 and thousands of its samples at 00:01, more
// than a page of the detector holds, the one after the first 4096 in alarm;
// then one at 00:02. The first sample's copies go in by one statement, in
// order: a statement per sample takes minutes on a busy machine.
bool addRepeatedSamples(Database& db)
{
    if (!setSetpoints(db, QStringLiteral("P_CL"), QStringLiteral("1"), QStringLiteral("5")))
        return false;
    Transaction tx(db);
    return addSample(db, QStringLiteral("P_CL"), at(1), QStringLiteral("3"))
           && db.exec(QStringLiteral("INSERT INTO ANALYSIS_SAMPLES (TIME_STEP, PARAMETER_ID, SAMPLE_VALUE, SAMPLE_QUALITY, "
                                     "EVENT_STATUS) SELECT S.TIME_STEP, S.PARAMETER_ID, CASE WHEN N.I = 4096 THEN '9' "
                                     "ELSE S.SAMPLE_VALUE END, S.SAMPLE_QUALITY, S.EVENT_STATUS FROM ANALYSIS_SAMPLES S, "
                                     "(WITH RECURSIVE C(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM C WHERE I < 8999) "
                                     "SELECT I FROM C) N ORDER BY N.I"))
           && addSample(db, QStringLiteral("P_CL"), at(2), QStringLiteral("3")) && tx.commit();
}

} // namespace

// Runs the detector over 03/07/2010 with the status line texts recorded: the
// text standing at each yield (then cleared, so that a repeated message counts
// again) and at the end.
struct DetectorRun {
    explicit DetectorRun(BatchLibrary& lib) : lib(lib) {}

    bool operator()(std::function<void(int)> onYield = {})
    {
        QLabel label;
        lib.ctx.systemStatus = &label;
        const auto take = [&] {
            if (!label.text().isEmpty())
                status << label.text();
            label.clear();
            lib.ctx.statusHold = false;
        };
        int yields = 0;
        const YieldHook previous = setYieldHook([&] {
            take();
            if (onYield)
                onYield(++yields);
        });
        const bool ok = RunSetpointAlgorithm(lib.ctx, QStringLiteral("L1"), kDay, kWindowEnd);
        take();
        setYieldHook(previous);
        lib.ctx.systemStatus = nullptr;
        return ok;
    }

    BatchLibrary& lib;
    QStringList status;
};

class TestSetpointDetector : public QObject {
    Q_OBJECT

private slots:
    void strictTest_data() { addEngineRows(); }

    // LO 1 / HI 5: only the values outside raise an alarm; every step gets a row.
    void strictTest()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QVERIFY(setSetpoints(lib.db, "P_CL", "1", "5"));
        const QStringList values{"1", "3", "5", "0.5", "6"};
        for (int i = 0; i < values.size(); ++i)
            QVERIFY(addSample(lib.db, "P_CL", at(2 * i), values[i]));
        // Samples outside the window take no part.
        QVERIFY(addSample(lib.db, "P_CL", kDay.addSecs(-60), "9"));
        QVERIFY(addSample(lib.db, "P_CL", kWindowEnd.addSecs(60), "9"));
        DetectorRun run(lib);
        QVERIFY(run());
        QCOMPARE(liveResults(lib.db), (QStringList{"00:00:00 0 0", "00:02:00 0 0", "00:04:00 0 0", "00:06:00 1 1",
                                               "00:08:00 1 1"}));
        QCOMPARE(liveTypes(lib.db), (QStringList{"00:06:00 CL", "00:08:00 CL"}));
        QVERIFY2(run.status.isEmpty(), qPrintable(run.status.join('|')));
    }

    // One sample of P_CL at 00:00 with its setpoints; whether it alarms.
    void setpointRules_data()
    {
        QTest::addColumn<QString>("lo");
        QTest::addColumn<QString>("hi");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("alarm");
        QTest::newRow("equal to LO") << "1" << "5" << "1" << false;
        QTest::newRow("just below LO") << "1" << "5" << "0.99" << true;
        QTest::newRow("equal to HI") << "1" << "5" << "5" << false;
        QTest::newRow("just above HI") << "1" << "5" << "5.01" << true;
        QTest::newRow("only LO, below") << "1" << "" << "0.5" << true;
        QTest::newRow("only LO, far above") << "1" << "" << "1000" << false;
        QTest::newRow("only HI, above") << "" << "5" << "6" << true;
        QTest::newRow("only HI, far below") << "" << "5" << "-1000" << false;
        QTest::newRow("no setpoints") << "" << "" << "-1000" << false;
        QTest::newRow("no setpoints, not a number") << "" << "" << "n/a" << false;
        QTest::newRow("empty value") << "1" << "5" << "" << false;
        QTest::newRow("blank value") << "1" << "5" << "   " << false;
        QTest::newRow("value with blanks") << "1" << "5" << " 7 " << true;
        QTest::newRow("LO above HI, not a number") << "5" << "1" << "n/a" << false;
    }

    void setpointRules()
    {
        QFETCH(QString, lo);
        QFETCH(QString, hi);
        QFETCH(QString, value);
        QFETCH(bool, alarm);
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QVERIFY(setSetpoints(lib.db, "P_CL", lo, hi));
        QVERIFY(addSample(lib.db, "P_CL", at(0), value));
        DetectorRun run(lib);
        QVERIFY(run());
        QCOMPARE(liveResults(lib.db), QStringList{alarm ? "00:00:00 1 1" : "00:00:00 0 0"});
        QCOMPARE(liveTypes(lib.db), alarm ? QStringList{"00:00:00 CL"} : QStringList{});
    }

    void typesInAlarm_data() { addEngineRows(); }

    // Two parameters of one type give one row; types in the order of their first
    // alarm (parameters of a step are read by PARAMETER_ID).
    void typesInAlarm()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QVERIFY(addParameter(lib.db, "P_CL2", "CL"));
        QVERIFY(addParameter(lib.db, "P_A_TURB", "TURB"));
        for (const char* p : {"P_CL", "P_CL2", "P_PH", "P_A_TURB"})
            QVERIFY(setSetpoints(lib.db, p, "1", "5"));
        QVERIFY(addSample(lib.db, "P_CL", at(0), "9"));
        QVERIFY(addSample(lib.db, "P_CL2", at(0), "0"));
        QVERIFY(addSample(lib.db, "P_PH", at(0), "3"));
        QVERIFY(addSample(lib.db, "P_A_TURB", at(2), "2"));
        QVERIFY(addSample(lib.db, "P_CL", at(2), "-1"));
        QVERIFY(addSample(lib.db, "P_PH", at(2), "8"));
        QVERIFY(addSample(lib.db, "P_A_TURB", at(4), "7"));
        QVERIFY(addSample(lib.db, "P_PH", at(4), "8"));
        DetectorRun run(lib);
        QVERIFY(run());
        QCOMPARE(liveResults(lib.db), (QStringList{"00:00:00 1 1", "00:02:00 1 1", "00:04:00 1 1"}));
        QCOMPARE(liveTypes(lib.db),
                 (QStringList{"00:00:00 CL", "00:02:00 CL", "00:02:00 PH", "00:04:00 TURB", "00:04:00 PH"}));
    }

    void loNotBelowHi_data() { addEngineRows(); }

    // The message for every row of the parameter that has a value; no alarm.
    void loNotBelowHi()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QVERIFY(setSetpoints(lib.db, "P_CL", "3", "3"));
        QVERIFY(setSetpoints(lib.db, "P_PH", "1", "5"));
        QVERIFY(addSample(lib.db, "P_CL", at(0), "0"));
        QVERIFY(addSample(lib.db, "P_CL", at(2), ""));
        QVERIFY(addSample(lib.db, "P_CL", at(4), "10"));
        QVERIFY(addSample(lib.db, "P_PH", at(4), "9"));
        DetectorRun run(lib);
        QVERIFY(run());
        const QString message = "Parameter ID: P_CL. LO setpoint values must be less than the HI setpoint value.";
        QCOMPARE(run.status, (QStringList{message, message}));
        QCOMPARE(liveResults(lib.db), (QStringList{"00:00:00 0 0", "00:02:00 0 0", "00:04:00 1 1"}));
        QCOMPARE(liveTypes(lib.db), QStringList{"00:04:00 PH"});
    }

    void secondsFormOneStep_data() { addEngineRows(); }

    // Samples seconds apart within a minute are one step, written at the minute.
    void secondsFormOneStep()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QVERIFY(setSetpoints(lib.db, "P_CL", "1", "5"));
        QVERIFY(setSetpoints(lib.db, "P_PH", "1", "5"));
        QVERIFY(addSample(lib.db, "P_CL", at(1, 10), "9"));
        QVERIFY(addSample(lib.db, "P_PH", at(1, 40), "9"));
        QVERIFY(addSample(lib.db, "P_CL", at(2, 5), "3"));
        DetectorRun run(lib);
        QVERIFY(run());
        QCOMPARE(liveResults(lib.db), (QStringList{"00:01:00 1 1", "00:02:00 0 0"}));
        QCOMPARE(liveTypes(lib.db), (QStringList{"00:01:00 CL", "00:01:00 PH"}));
    }

    // Times stored with fractions of a second (a file whose sample table does
    // not check their form) fall in the minute SQLite gives them, also beside
    // a time of the same minute in the program's own form; the samples of a
    // parameter of no location of the run do not count.
    void otherTimeForms()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QVERIFY(lib.db.exec("DROP TABLE ANALYSIS_SAMPLES"));
        QVERIFY(lib.db.exec("CREATE TABLE ANALYSIS_SAMPLES (TIME_STEP TIMESTAMP, PARAMETER_ID VARCHAR(50), "
                            "SAMPLE_VALUE VARCHAR(200), SAMPLE_QUALITY VARCHAR(200), EVENT_STATUS VARCHAR(50))"));
        QVERIFY(setSetpoints(lib.db, "P_CL", "1", "5"));
        QVERIFY(setSetpoints(lib.db, "P_PH", "1", "5"));
        QVERIFY(lib.db.exec("INSERT INTO PARAMETERS (PARAMETER_ID, PARAMETER_NAME, PARAMETER_TYPE_ID, SETPOINT_LO, "
                            "SETPOINT_HI) VALUES ('P_ELSEWHERE', 'Elsewhere', 'CL', 1, 5)"));
        const auto addRaw = [&](const QString& parameter, const QString& time, const QString& value) {
            return lib.db.exec(QStringLiteral("INSERT INTO ANALYSIS_SAMPLES (TIME_STEP, PARAMETER_ID, SAMPLE_VALUE, "
                                              "SAMPLE_QUALITY, EVENT_STATUS) VALUES (?, ?, ?, 'Normal', '0')"),
                               {time, parameter, value});
        };
        QVERIFY(addSample(lib.db, "P_CL", at(3, 10), "9"));
        QVERIFY(addRaw("P_PH", "2010-03-07 00:03:30.500", "9"));
        QVERIFY(addRaw("P_CL", "2010-03-07 00:04:05.25", "3"));
        QVERIFY(addRaw("P_PH", "2010-03-07 00:04:59.999", "3"));
        QVERIFY(addSample(lib.db, "P_ELSEWHERE", at(5), "9"));
        QVERIFY(addSample(lib.db, "P_CL", at(6), "3"));
        QVERIFY(addRaw("P_CL", "2010-03-07 00:06:00.000", "9"));
        QVERIFY(addSample(lib.db, "P_ELSEWHERE", at(6), "9"));
        DetectorRun run(lib);
        QVERIFY(run());
        QCOMPARE(liveResults(lib.db), (QStringList{"00:03:00 1 1", "00:04:00 0 0", "00:06:00 1 1"}));
        QCOMPARE(liveTypes(lib.db), (QStringList{"00:03:00 CL", "00:03:00 PH", "00:06:00 CL"}));
    }

    void failures_data() { addEngineRows(); }

    // No samples, a value that cannot be compared, no VESTRA tool, a type
    // missing: false with the message; rows of an earlier run are gone either way.
    void failures()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QVERIFY(setSetpoints(lib.db, "P_CL", "1", "5"));
        QVERIFY(lib.db.exec("INSERT INTO ANALYSIS_RESULTS VALUES ('VESTRA', 'L1', ?, NULL, '1', 1)", {at(600)}));
        QVERIFY(lib.db.exec("INSERT INTO PARAMETER_TYPE_RESULTS VALUES ('VESTRA', 'L1', ?, 'CL')", {at(600)}));

        // Samples of another location's window do not count.
        QVERIFY(addSample(lib.db, "P_CL", kDay.addDays(1), "3"));
        DetectorRun none(lib);
        QVERIFY(!none());
        QCOMPARE(none.status, QStringList{"Sample Data has not been posted!"});
        QCOMPARE(liveResults(lib.db), QStringList{});
        QCOMPARE(liveTypes(lib.db), QStringList{});

        // A value that is not a number on a parameter with setpoints ends the
        // run; the steps before it stay written.
        QVERIFY(addSample(lib.db, "P_CL", at(0), "7"));
        QVERIFY(addSample(lib.db, "P_CL", at(2), "high"));
        QVERIFY(addSample(lib.db, "P_CL", at(4), "3"));
        DetectorRun mismatch(lib);
        QVERIFY(!mismatch());
        QCOMPARE(mismatch.status, QStringList{"Type mismatch"});
        QCOMPARE(liveResults(lib.db), QStringList{"00:00:00 1 1"});

        // Without the VESTRA tool no result row can be written: the run fails.
        QVERIFY(lib.db.exec("UPDATE ANALYSIS_SAMPLES SET SAMPLE_VALUE = '3' WHERE SAMPLE_VALUE = 'high'"));
        QVERIFY(EmptyResultTables(lib.db));
        QVERIFY(lib.db.exec("DELETE FROM APPLICATIONS WHERE APPLICATION_ID = 'VESTRA'"));
        DetectorRun noTool(lib);
        QVERIFY(!noTool());
        QCOMPARE(noTool.status,
                 QStringList{"Results not posted.  Confirm that VESTRA has been added to APPLICATIONS table."});
        QCOMPARE(liveResults(lib.db), QStringList{});

        // A parameter in alarm without a type ends the run.
        QVERIFY(lib.db.exec("INSERT INTO APPLICATIONS VALUES ('VESTRA', 'VESTRA')"));
        QVERIFY(addParameter(lib.db, "P_NOTYPE", ""));
        QVERIFY(setSetpoints(lib.db, "P_NOTYPE", "1", "5"));
        QVERIFY(addSample(lib.db, "P_NOTYPE", at(2), "9"));
        DetectorRun noType(lib);
        QVERIFY(!noType());
        QCOMPARE(noType.status, QStringList{"Invalid use of Null"});
        QCOMPARE(liveResults(lib.db), QStringList{"00:00:00 1 1"});
    }

    void failedRead_data() { addEngineRows(); }

    // A row that fails to be read (here a value the database cannot work
    // out) fails the run with the database's text: it is not the end of the
    // window, so the rows before it are not taken for a complete run. SQLite
    // meets it in the third step: the first stays written, the second was not
    // finished. PostgreSQL reports it with the statement, before any row.
    void failedRead()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QVERIFY(setSetpoints(lib.db, "P_CL", "1", "5"));
        QVERIFY(addSample(lib.db, "P_CL", at(0), "9"));
        QVERIFY(addSample(lib.db, "P_CL", at(1), "3"));
        QVERIFY(addSample(lib.db, "P_CL", at(2), "unreadable"));
        QVERIFY(addSample(lib.db, "P_CL", at(4), "3"));
        // ANALYSIS_SAMPLES becomes a view that works SAMPLE_VALUE out row by
        // row, in time order along the stored table's index.
        const bool sqlite = engine == Engine::SQLite;
        QVERIFY(lib.db.exec("DROP VIEW ANALYSIS_SAMPLES_EDS"));
        QVERIFY(lib.db.exec("ALTER TABLE ANALYSIS_SAMPLES RENAME TO SAMPLES_STORED"));
        QVERIFY(lib.db.exec(QStringLiteral("CREATE VIEW ANALYSIS_SAMPLES AS SELECT %1 TIME_STEP, PARAMETER_ID, "
                                           "CASE WHEN SAMPLE_VALUE = 'unreadable' THEN %2 ELSE SAMPLE_VALUE END "
                                           "AS SAMPLE_VALUE, SAMPLE_QUALITY, EVENT_STATUS FROM SAMPLES_STORED")
                                .arg(sqlite ? "rowid AS rowid," : "INSERTION_ORDER,",
                                     sqlite ? "abs(-9223372036854775798 - length(SAMPLE_VALUE))"
                                            : "CAST(1 / (LENGTH(SAMPLE_VALUE) - 10) AS VARCHAR)")));
        DetectorRun run(lib);
        QVERIFY(!run());
        QCOMPARE(run.status.size(), 1);
        QVERIFY2(run.status.at(0).contains(sqlite ? "integer overflow" : "division by zero"),
                 qPrintable(run.status.at(0)));
        QCOMPARE(liveResults(lib.db), sqlite ? QStringList{"00:00:00 1 1"} : QStringList{});
    }

    void windowStatements_data() { addEngineRows("write", "write", "read"); }

    // A window's statement at every yield of the run (after every row) leaves
    // the results exactly those of a run without it: every row of the window
    // is read once.
    void windowStatements()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, write);
        OPEN_BATCH_LIBRARY(lib, engine);
        QVERIFY(setSetpoints(lib.db, "P_CL", "1", "5"));
        QVERIFY(setSetpoints(lib.db, "P_PH", "", "7"));
        for (int i = 0; i < 60; ++i) {
            QVERIFY(addSample(lib.db, "P_CL", at(2 * i, i % 3 ? 0 : 20), QString::number(i % 7)));
            QVERIFY(addSample(lib.db, "P_PH", at(2 * i), QString::number(4 + i % 5)));
        }
        DetectorRun lone(lib);
        QVERIFY(lone());
        const QStringList results = liveResults(lib.db);
        const QStringList types = liveTypes(lib.db);
        QCOMPARE(results.size(), 60);
        QVERIFY(EmptyResultTables(lib.db));

        DetectorRun run(lib);
        int statements = 0;
        QVERIFY(run([&](int yields) {
            windowStatement(lib.db, write, yields);
            ++statements;
        }));
        QCOMPARE(statements, 121);
        QCOMPARE(liveResults(lib.db), results);
        QCOMPARE(liveTypes(lib.db), types);
        QCOMPARE(run.status, lone.status);
    }

    void repeatedSamples_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("indexScans");
        for (const Engine engine : engines()) {
            QTest::newRow(qPrintable(engineName(engine))) << engine << true;
            if (engine == Engine::PostgreSQL)
                QTest::newRow(qPrintable(engineName(engine) + QStringLiteral(" sorting"))) << engine << false;
        }
    }

    // Thousands of samples of one time and parameter (nothing forbids them),
    // so that page edges fall among them, also where the server sorts them
    // itself instead of reading them along the index: the run reads them in
    // one order across its pages and finds the one in alarm.
    void repeatedSamples()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, indexScans);
        OPEN_BATCH_LIBRARY(lib, engine);
        QVERIFY2(addRepeatedSamples(lib.db), qPrintable(lib.db.lastError().text));
        if (!indexScans)
            QVERIFY(lib.db.exec("SET enable_indexscan = off") && lib.db.exec("SET enable_bitmapscan = off"));
        DetectorRun run(lib);
        QVERIFY2(run(), qPrintable(run.status.join('|')));
        QCOMPARE(liveResults(lib.db), (QStringList{"00:01:00 1 1", "00:02:00 0 0"}));
        QCOMPARE(liveTypes(lib.db), QStringList{"00:01:00 CL"});
        QVERIFY2(run.status.isEmpty(), qPrintable(run.status.join('|')));
    }

    void samplesChangedBetweenPages_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("deleted");
        for (const Engine engine : engines()) {
            QTest::newRow(qPrintable(engineName(engine) + QStringLiteral(": a row read is deleted"))) << engine << true;
            QTest::newRow(qPrintable(engineName(engine) + QStringLiteral(": a row is added ahead of those read")))
                << engine << false;
        }
    }

    // Samples of one time and parameter across a page edge, and between the
    // pages a row of that time read before is deleted, or one that sorts
    // before them is added: the next page cannot start where the last one
    // ended, and the run fails with the reader's text instead of skipping the
    // row in alarm or reading a row twice.
    void samplesChangedBetweenPages()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, deleted);
        OPEN_BATCH_LIBRARY(lib, engine);
        QVERIFY2(addRepeatedSamples(lib.db), qPrintable(lib.db.lastError().text));
        const QString order = insertionOrderSql(engine);
        bool changed = false;
        DetectorRun run(lib);
        // The first page is read whole before its first row is worked, at the
        // second yield.
        QVERIFY(!run([&](int yields) {
            if (yields != 2)
                return;
            changed = deleted ? lib.db.exec(QStringLiteral("DELETE FROM ANALYSIS_SAMPLES WHERE %1 = (SELECT MIN(%1) "
                                                           "FROM ANALYSIS_SAMPLES WHERE TIME_STEP = ?)")
                                                .arg(order),
                                            {at(1)})
                              : addSample(lib.db, "P_A", at(1), "3");
        }));
        QVERIFY2(changed, qPrintable(lib.db.lastError().text));
        QCOMPARE(run.status, QStringList{kPagesOutOfStepText});
    }

    void busyDatabase_data() { addEngineRows(); }

    // Another session keeps the result tables beyond the wait: the run says
    // the database is busy, not that VESTRA is missing from APPLICATIONS.
    void busyDatabase()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QVERIFY(setSetpoints(lib.db, "P_CL", "1", "5"));
        QVERIFY(addSample(lib.db, "P_CL", at(0), "9"));
        Database other;
        QVERIFY2(openSecondConnection(other, lib.db), qPrintable(other.lastError().text));
        QVERIFY(lib.db.exec(engine == Engine::SQLite ? "PRAGMA busy_timeout=200" : "SET lock_timeout = 200"));
        Transaction holding(other);
        QVERIFY(holding.isOpen());
        if (engine == Engine::PostgreSQL)
            QVERIFY(other.exec("LOCK TABLE ANALYSIS_RESULTS IN EXCLUSIVE MODE"));
        DetectorRun run(lib);
        QVERIFY(!run());
        QCOMPARE(run.status, QStringList{kDatabaseBusyText});
    }

    void lostConnection_data()
    {
        QTest::addColumn<bool>("pages");
        QTest::addColumn<int>("atYield");
        QTest::addColumn<bool>("written");
        QTest::newRow("while reading") << false << 1 << false;
        QTest::newRow("while reading, steps finished") << true << 10 << false;
        QTest::newRow("before writing") << false << 2 << true;
    }

    // The server ends the session while the detector works through the
    // window: at the yield after its read started (the rest of the read meets
    // it), in the first of two pages of samples (the second page's read meets
    // it; the steps finished before cannot be written, and that failure must
    // not hide the read's), or once the window was read whole (the write meets
    // it). The run shows the server's cause, not that VESTRA may be missing from
    // APPLICATIONS nor that an object is closed; a statement after it says
    // that the connection was lost.
    void lostConnection()
    {
        QFETCH(bool, pages);
        QFETCH(int, atYield);
        QFETCH(bool, written);
        OPEN_BATCH_LIBRARY(lib, Engine::PostgreSQL);
        QVERIFY(setSetpoints(lib.db, "P_CL", "1", "5"));
        if (pages) {
            // A sample every 10 s all day: more rows than a page holds.
            QVERIFY(lib.db.exec("INSERT INTO ANALYSIS_SAMPLES (TIME_STEP, PARAMETER_ID, SAMPLE_VALUE, SAMPLE_QUALITY, "
                                "EVENT_STATUS) SELECT CAST(? AS TIMESTAMP) + s * INTERVAL '10 seconds', 'P_CL', '3', "
                                "'Normal', '0' FROM generate_series(0, 8639) s",
                                {kDay}));
        } else {
            QVERIFY(addSample(lib.db, "P_CL", at(0), "9"));
            QVERIFY(addSample(lib.db, "P_CL", at(1), "3"));
        }
        const int session = scalar(lib.db, "SELECT pg_backend_pid()");
        Database admin;
        QVERIFY2(openSecondConnection(admin, lib.db), qPrintable(admin.lastError().text));
        DetectorRun run(lib);
        QVERIFY(!run([&](int yield) {
            if (yield == atYield)
                QCOMPARE(scalar(admin, "SELECT CAST(pg_terminate_backend(CAST(? AS INTEGER), 10000) AS INTEGER)",
                                {session}),
                         1);
        }));
        QCOMPARE(run.status.size(), 1);
        const QString shown = run.status.at(0);
        QVERIFY2(shown.startsWith(written ? "Results not posted.  terminating connection" : "terminating connection")
                     && !shown.contains("APPLICATIONS") && !shown.contains("closed.")
                     && !shown.contains(kConnectionLostText),
                 qPrintable(shown));
        QCOMPARE(liveResults(admin), QStringList{});

        QVERIFY(!DeleteArchivedResults(lib.db, "B1"));
        QCOMPARE(lib.db.lastError().text, kConnectionLostText);
    }

    void abort_data() { addEngineRows(); }

    // The abort flag is tested after each row: the current step is not written.
    void abort()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QVERIFY(setSetpoints(lib.db, "P_CL", "1", "5"));
        for (int i = 0; i < 4; ++i) {
            QVERIFY(addSample(lib.db, "P_CL", at(2 * i), "9"));
            QVERIFY(addSample(lib.db, "P_PH", at(2 * i), "9"));
        }
        DetectorRun run(lib);
        // Yield 1 follows the read; yield 4 the first row of the second step.
        QVERIFY(!run([&](int yields) { lib.ctx.abortFlag = yields == 4; }));
        QCOMPARE(liveResults(lib.db), QStringList{"00:00:00 1 1"});
        QCOMPARE(liveTypes(lib.db), QStringList{"00:00:00 CL"});
        QVERIFY(run.status.isEmpty());
    }
};

QTEST_MAIN(TestSetpointDetector)
#include "test_setpoint_detector.moc"
