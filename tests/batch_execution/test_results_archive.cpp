#include "batch_execution/results_archive.h"

#include "batch_execution/results_fixture.h"
#include "batch_execution/setpoint_detector.h"
#include "support/batch_fixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

using namespace vestra;
using namespace vestra::test;

namespace {

const QString kBatch = QStringLiteral("B1");
const QString kRun = QStringLiteral("7");

// The run's archive rows as "time indicator probability status related".
QStringList archived(Database& db, const QString& runId = kRun)
{
    return lines(db,
                 QStringLiteral("SELECT TIME_STEP, DETECTION_INDICATOR, DETECTION_PROBABILITY, EVENT_STATUS, "
                                "RELATED_PARAMETER FROM ANALYSIS_RESULTS_ARCHIVE WHERE RUN_ID = ? ORDER BY TIME_STEP"),
                 {runId});
}

// Makes the next statement of the kind on the table fail once a row meets the
// condition (a trigger that raises "forced failure").
bool failWhen(Database& db, const QString& table, const QString& event, const QString& condition)
{
    if (db.engine() == Engine::SQLite)
        return db.exec(QStringLiteral("CREATE TRIGGER FORCED_FAILURE BEFORE %1 ON %2 FOR EACH ROW WHEN %3 "
                                      "BEGIN SELECT RAISE(ABORT, 'forced failure'); END")
                           .arg(event, table, condition));
    return db.exec(QStringLiteral("CREATE FUNCTION FORCED_FAILURE() RETURNS trigger LANGUAGE plpgsql AS "
                                  "$$ BEGIN RAISE EXCEPTION 'forced failure'; END $$")) &&
           db.exec(QStringLiteral("CREATE TRIGGER FORCED_FAILURE BEFORE %1 ON %2 FOR EACH ROW WHEN (%3) "
                                  "EXECUTE FUNCTION FORCED_FAILURE()")
                       .arg(event, table, condition));
}

QString fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QStringLiteral("<missing>");
}

// The status line of a context, for the duration of a test.
struct StatusLine {
    explicit StatusLine(AppContext& ctx) : ctx(ctx) { ctx.systemStatus = &label; }
    ~StatusLine() { ctx.systemStatus = nullptr; }
    AppContext& ctx;
    QLabel label;
};

} // namespace

class TestResultsArchive : public QObject {
    Q_OBJECT

private slots:
    void archive_data() { addEngineRows(); }

    // The copy with batch, run and archiving time; the parameter types in alarm
    // per step; the event marks; the live tables emptied; the log line.
    void archive()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        lib.ctx.programFolder = lib.dir->path();
        QVERIFY(addResult(lib.db, at(0)));
        QVERIFY(addResult(lib.db, at(2), {"3", "7", "3"}));
        QVERIFY(addResult(lib.db, at(4), {"CL"}));
        // A type left empty keeps its place in the list.
        QVERIFY(addResult(lib.db, at(6), {"", "PH"}));
        // A step that is not a whole minute matches no list.
        QVERIFY(addResult(lib.db, at(8, 30)));
        QVERIFY(lib.db.exec("INSERT INTO PARAMETER_TYPE_RESULTS VALUES ('VESTRA', 'L1', ?, 'PH')", {at(8, 30)}));
        // Event marks of the samples: '-1' wins over '1'; a mark at a time that
        // is no result step changes nothing.
        QVERIFY(addSample(lib.db, "P_CL", at(2), "1", "1"));
        QVERIFY(addSample(lib.db, "P_PH", at(2), "1", "0"));
        QVERIFY(addSample(lib.db, "P_CL", at(4), "1", "1"));
        QVERIFY(addSample(lib.db, "P_PH", at(4), "1", "-1"));
        QVERIFY(addSample(lib.db, "P_CL", at(6), "1", "-1"));
        QVERIFY(addSample(lib.db, "P_CL", at(6, 20), "1", "1"));
        QVERIFY(addSample(lib.db, "P_CL", at(10), "1", "1"));

        const QDateTime before = wallClockTime(QDateTime::currentDateTime()).addSecs(-1);
        const ArchiveOutcome outcome = ArchiveResults(lib.ctx, kBatch, kRun);
        const QDateTime after = wallClockTime(QDateTime::currentDateTime()).addSecs(1);
        QVERIFY2(outcome.archived, qPrintable(outcome.error));
        QCOMPARE(archived(lib.db), (QStringList{"00:00:00 0 0 0 -", "00:02:00 1 1 1 3,7,3", "00:04:00 1 1 -1 CL",
                                                "00:06:00 1 1 -1 ,PH", "00:08:30 0 0 0 -"}));
        Query q(lib.db);
        QVERIFY(q.exec("SELECT DISTINCT BATCH_ID, APPLICATION_ID, LOCATION_ID, RUN_DATE FROM "
                       "ANALYSIS_RESULTS_ARCHIVE"));
        QVERIFY(q.next());
        QCOMPARE(q.text(0), kBatch);
        QCOMPARE(q.text(1), QStringLiteral("VESTRA"));
        QCOMPARE(q.text(2), QStringLiteral("L1"));
        QVERIFY(q.dateTime(3) >= before && q.dateTime(3) <= after);
        QVERIFY(!q.next());
        QCOMPARE(rowCount(lib.db, "ANALYSIS_RESULTS"), 0);
        QCOMPARE(rowCount(lib.db, "PARAMETER_TYPE_RESULTS"), 0);
        QCOMPARE(fileText(QDir(lib.dir->path()).filePath("Batch-B1.txt")), QStringLiteral("Run ID: 7\r\n"));
        QVERIFY(lib.dialogs.entries().isEmpty());
    }

    void longLists_data() { addEngineRows(); }

    // A step with 60 types in alarm (well over 200 characters) archives whole.
    void longLists()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        lib.ctx.programFolder = lib.dir->path();
        QStringList types;
        for (int i = 1; i <= 60; ++i)
            types << QStringLiteral("TYPE_%1").arg(i);
        QVERIFY(addResult(lib.db, at(0), types));
        QVERIFY(ArchiveResults(lib.ctx, kBatch, kRun).archived);
        QCOMPARE(archived(lib.db), QStringList{"00:00:00 1 1 0 " + types.join(',')});
        QVERIFY(types.join(',').size() > 200);
    }

    void writtenOrderAfterSpaceReuse_data() { addEngineRows(); }

    // A step's types keep the order they were written in when later rows land
    // in the space of deleted ones (on PostgreSQL, ahead of the earlier rows).
    void writtenOrderAfterSpaceReuse()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        lib.ctx.programFolder = lib.dir->path();
        QStringList filler;
        for (int i = 0; i < 50; ++i)
            filler << QStringLiteral("F%1").arg(i);
        QVERIFY(addResult(lib.db, at(1), filler));
        QVERIFY(addResult(lib.db, at(2), {"T0"}));
        QVERIFY(lib.db.exec("DELETE FROM PARAMETER_TYPE_RESULTS WHERE TIME_STEP = ?", {at(1)}));
        QVERIFY(lib.db.exec("VACUUM"));
        for (const QString type : {"T1", "T2", "T3", "T4"})
            QVERIFY(lib.db.exec("INSERT INTO PARAMETER_TYPE_RESULTS VALUES ('VESTRA', 'L1', ?, ?)", {at(2), type}));
        QVERIFY(ArchiveResults(lib.ctx, kBatch, kRun).archived);
        QCOMPARE(archived(lib.db), (QStringList{"00:01:00 1 1 0 -", "00:02:00 1 1 0 T0,T1,T2,T3,T4"}));
    }

    void emptyLiveTables_data() { addEngineRows(); }

    // Nothing to archive: no row, so the run counts as not done; marks of an
    // earlier archive of the run are set again.
    void emptyLiveTables()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        lib.ctx.programFolder = lib.dir->path();
        QVERIFY(lib.db.exec("INSERT INTO ANALYSIS_RESULTS_ARCHIVE (BATCH_ID, RUN_ID, TIME_STEP, EVENT_STATUS) "
                            "VALUES ('B0', '8', ?, '1')",
                            {at(0)}));
        const ArchiveOutcome outcome = ArchiveResults(lib.ctx, kBatch, kRun);
        QVERIFY(outcome.archived);
        QCOMPARE(archived(lib.db), QStringList{});
        QCOMPARE(archived(lib.db, "8"), QStringList{"00:00:00 - - 1 -"});
    }

    void archivedTwice_data() { addEngineRows(); }

    // A run archived a second time keeps its first rows beside the new ones,
    // and all of them take their marks from the samples as they are now.
    void archivedTwice()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        lib.ctx.programFolder = lib.dir->path();
        QVERIFY(addResult(lib.db, at(0)));
        QVERIFY(addResult(lib.db, at(2), {"CL"}));
        QVERIFY(addSample(lib.db, "P_CL", at(2), "1", "1"));
        QVERIFY(ArchiveResults(lib.ctx, kBatch, kRun).archived);
        QCOMPARE(archived(lib.db), (QStringList{"00:00:00 0 0 0 -", "00:02:00 1 1 1 CL"}));

        QVERIFY(lib.db.exec("DELETE FROM ANALYSIS_SAMPLES"));
        QVERIFY(addResult(lib.db, at(2), {"PH"}));
        QVERIFY(addResult(lib.db, at(4)));
        QVERIFY(addSample(lib.db, "P_CL", at(0), "1", "-1"));
        QVERIFY(addSample(lib.db, "P_CL", at(4), "1", "1"));
        QVERIFY(ArchiveResults(lib.ctx, kBatch, kRun).archived);
        // The new list reaches the earlier row of its step too.
        QCOMPARE(archived(lib.db), (QStringList{"00:00:00 0 0 -1 -", "00:02:00 1 1 0 PH", "00:02:00 1 1 0 PH",
                                                "00:04:00 0 0 1 -"}));
    }

    void failureAfterCopy_data() { addEngineRows(); }

    // A failure after the copy archives nothing and keeps the live rows; the
    // routine shows it with the last list and logs it.
    void failureAfterCopy()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        lib.ctx.programFolder = lib.dir->path();
        StatusLine status(lib.ctx);
        QVERIFY(addResult(lib.db, at(0), {"CL", "PH"}));
        QVERIFY(addResult(lib.db, at(2)));
        QVERIFY(failWhen(lib.db, "ANALYSIS_RESULTS", "DELETE", "OLD.DETECTION_INDICATOR = '0'"));
        const ArchiveOutcome outcome = ArchiveResults(lib.ctx, kBatch, kRun);
        QVERIFY(!outcome.archived);
        QVERIFY(outcome.reported);
        QVERIFY2(outcome.error.contains("forced failure"), qPrintable(outcome.error));
        // The status line holds the text's first line (the server adds its
        // context on PostgreSQL); the log keeps it whole.
        QCOMPARE(status.label.text(), ("B1 7 CL,PH-" + outcome.error).section('\n', 0, 0));
        QCOMPARE(fileText(QDir(lib.dir->path()).filePath("Batch-B1.txt")),
                 "Run ID: 7\r\nError: " + QString(outcome.error).replace("\n", "\r\n") + "\r\n");
        QCOMPARE(rowCount(lib.db, "ANALYSIS_RESULTS_ARCHIVE"), 0);
        QCOMPARE(liveResults(lib.db), (QStringList{"00:00:00 1 1", "00:02:00 0 0"}));
        QCOMPARE(liveTypes(lib.db), (QStringList{"00:00:00 CL", "00:00:00 PH"}));
        QVERIFY(!lib.db.inTransaction());
    }

    void failureInCopy_data() { addEngineRows(); }

    // A failure of the copy or the lists is left to the caller to show.
    void failureInCopy()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        lib.ctx.programFolder = lib.dir->path();
        StatusLine status(lib.ctx);
        QVERIFY(addResult(lib.db, at(0), {"CL"}));
        // A run id wider than the archive's column.
        const ArchiveOutcome outcome = ArchiveResults(lib.ctx, kBatch, QString(30, '9'));
        QVERIFY(!outcome.archived);
        QVERIFY(!outcome.reported);
        QCOMPARE(outcome.error, kValueTooLargeText);
        QCOMPARE(status.label.text(), QString());
        QCOMPARE(rowCount(lib.db, "ANALYSIS_RESULTS_ARCHIVE"), 0);
        QCOMPARE(rowCount(lib.db, "PARAMETER_TYPE_RESULTS"), 1);
    }

    void leftoversOfAnAbortedRun_data() { addEngineRows(); }

    // Rows an aborted run left in the live tables are not archived under the
    // next run: the detector starts from empty tables.
    void leftoversOfAnAbortedRun()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        lib.ctx.programFolder = lib.dir->path();
        QVERIFY(addResult(lib.db, at(0), {"CL"}));
        QVERIFY(addResult(lib.db, at(2), {"PH"}));
        QVERIFY(lib.db.exec("UPDATE PARAMETERS SET SETPOINT_HI = 5"));
        QVERIFY(addSample(lib.db, "P_CL", at(4), "9"));
        QVERIFY(addSample(lib.db, "P_PH", at(6), "3"));
        QVERIFY(RunSetpointAlgorithm(lib.ctx, "L1", kDay, kDay.addSecs(24 * 3600 - 60)));
        QVERIFY(ArchiveResults(lib.ctx, kBatch, kRun).archived);
        QCOMPARE(archived(lib.db), (QStringList{"00:04:00 1 1 0 CL", "00:06:00 0 0 0 -"}));
    }

    // The run's data-with-results file, when results are logged.
    void loggingExport_data()
    {
        QTest::addColumn<bool>("logResults");
        QTest::addColumn<bool>("logExport");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("logged") << true << true << QStringList{"/logs|7|1|1|1"};
        QTest::newRow("not logged") << false << true << QStringList{};
        QTest::newRow("component archive") << true << false << QStringList{};
    }

    void loggingExport()
    {
        QFETCH(bool, logResults);
        QFETCH(bool, logExport);
        QFETCH(QStringList, calls);
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        lib.ctx.programFolder = lib.dir->path();
        QVERIFY(addResult(lib.db, at(0), {"CL"}));
        lib.ctx.logResultsFlag = logResults;
        lib.ctx.logOutputFolder = "/logs";
        QStringList made;
        lib.ctx.exportRunDataWithResults = [&](const QString& folder, const QString& runId, bool eventStatus,
                                               bool twelveHour, bool loggingMode) {
            // The file reads the archived rows.
            made << QStringList{folder, runId, QString::number(eventStatus), QString::number(twelveHour),
                                QString::number(loggingMode)}
                        .join('|');
            return archived(lib.db).size() == 1;
        };
        ArchiveOptions options;
        options.logExport = logExport;
        QVERIFY(ArchiveResults(lib.ctx, kBatch, kRun, options).archived);
        QCOMPARE(made, calls);
    }

    void componentOptions_data() { addEngineRows(); }

    // The export component's archive: the types in alarm go to their own
    // archive table, RELATED_PARAMETER stays empty, no batch log line.
    void componentOptions()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        lib.ctx.programFolder = lib.dir->path();
        QVERIFY(addResult(lib.db, at(0), {"CL", "PH"}));
        ArchiveOptions options;
        options.writeBatchLog = false;
        options.relatedParameters = false;
        options.archiveParameterTypes = true;
        options.logExport = false;
        QVERIFY(ArchiveResults(lib.ctx, kBatch, kRun, options).archived);
        QCOMPARE(archived(lib.db), QStringList{"00:00:00 1 1 0 -"});
        QCOMPARE(lines(lib.db, "SELECT BATCH_ID, RUN_ID, APPLICATION_ID, LOCATION_ID, TIME_STEP, PARAMETER_TYPE_ID "
                               "FROM PARAMETER_TYPE_RESULTS_ARCHIVE ORDER BY PARAMETER_TYPE_ID"),
                 (QStringList{"B1 7 VESTRA L1 00:00:00 CL", "B1 7 VESTRA L1 00:00:00 PH"}));
        QVERIFY(!QFile::exists(QDir(lib.dir->path()).filePath("Batch-B1.txt")));
        QCOMPARE(rowCount(lib.db, "PARAMETER_TYPE_RESULTS"), 0);
    }

    void sensitivity_data() { addEngineRows(); }

    // The first parameter of the location by PARAMETER_ID, its samples in the
    // window, one row each; a value that is no number counts 0.
    void sensitivity()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        lib.ctx.programFolder = lib.dir->path();
        StatusLine status(lib.ctx);
        QVERIFY(addSample(lib.db, "P_CL", at(0), "1.25", "0"));
        QVERIFY(addSample(lib.db, "P_CL", at(0, 30), "abc", "1"));
        QVERIFY(addSample(lib.db, "P_CL", at(1), "", ""));
        QVERIFY(addSample(lib.db, "P_CL", at(2), "  ", "-1"));
        QVERIFY(addSample(lib.db, "P_CL", at(3), "-4", "1"));
        QVERIFY(addSample(lib.db, "P_CL", at(5), "8", "0"));
        QVERIFY(addSample(lib.db, "P_PH", at(1), "7", "0"));
        QVERIFY(ArchiveSensitivityData(lib.ctx, kBatch, kRun, "L1", at(0), at(3)));
        QCOMPARE(archived(lib.db), (QStringList{"00:00:00 0 1.25 0 -", "00:00:30 0 0 1 -", "00:01:00 0 0 - -",
                                                "00:02:00 0 0 -1 -", "00:03:00 0 -4 1 -"}));
        QCOMPARE(lines(lib.db, "SELECT DISTINCT BATCH_ID, APPLICATION_ID, LOCATION_ID, ANALYSIS_COMMENTS "
                               "FROM ANALYSIS_RESULTS_ARCHIVE"),
                 QStringList{"B1 VESTRA L1 -"});
        QCOMPARE(lines(lib.db, "SELECT COUNT(*) FROM ANALYSIS_RESULTS_ARCHIVE WHERE RUN_DATE IS NULL"),
                 QStringList{"0"});
        QCOMPARE(status.label.text(), QString());
    }

    void sensitivityFailures_data() { addEngineRows(); }

    void sensitivityFailures()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        lib.ctx.programFolder = lib.dir->path();
        StatusLine status(lib.ctx);
        // Only the other parameter has samples in the window.
        QVERIFY(addSample(lib.db, "P_PH", at(1), "7", "0"));
        QVERIFY(addSample(lib.db, "P_CL", at(10), "7", "0"));
        QVERIFY(!ArchiveSensitivityData(lib.ctx, kBatch, kRun, "L1", at(0), at(5)));
        QCOMPARE(status.label.text(), QStringLiteral("Sample Data has not been posted for the parameter!"));

        // A location without parameters.
        QVERIFY(!ArchiveSensitivityData(lib.ctx, kBatch, kRun, "L2", at(0), at(5)));
        QCOMPARE(status.label.text(),
                 QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. Requested "
                                "operation requires a current record."));

        // An insert that fails halfway leaves no row of the run.
        QVERIFY(addSample(lib.db, "P_CL", at(0), "1", "0"));
        QVERIFY(addSample(lib.db, "P_CL", at(1), "2", "0"));
        QVERIFY(addSample(lib.db, "P_CL", at(2), "3", "0"));
        QVERIFY(failWhen(lib.db, "ANALYSIS_RESULTS_ARCHIVE", "INSERT", "NEW.DETECTION_PROBABILITY = 2"));
        QVERIFY(!ArchiveSensitivityData(lib.ctx, kBatch, kRun, "L1", at(0), at(5)));
        QVERIFY2(status.label.text().contains("forced failure"), qPrintable(status.label.text()));
        QCOMPARE(rowCount(lib.db, "ANALYSIS_RESULTS_ARCHIVE"), 0);
        QVERIFY(!lib.db.inTransaction());
    }
};

QTEST_MAIN(TestResultsArchive)
#include "test_results_archive.moc"
