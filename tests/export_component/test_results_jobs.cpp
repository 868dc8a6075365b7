// Importing a batch's results files into the archive, and deleting a batch's
// archived results.

#include "export_component/dataset_fixture.h"
#include "platform/database_lock.h"
#include "support/lock_holder.h"

using namespace vestra;
using namespace vestra::test;

namespace {

const QString kImport = QStringLiteral("IMPORT RESULTS DATASETS");
const QString kDelete = QStringLiteral("DELETE RESULTS DATASETS");

// A results file as the Export Manager writes it, with a sixth column.
bool writeResults(const ComponentFixture& c, const QString& run, const QStringList& lines)
{
    // Builds Run_<run>_Results.csv in the fixture's folder (run "10" gives Run_10_Results.csv).
    // Truncate makes a rewrite of the same run replace the earlier lines, which importFailures
    // relies on when it rewrites run 9 three times.
    QFile file(QDir(c.folder()).filePath(QStringLiteral("Run_") + run + QStringLiteral("_Results.csv")));
    // A file that cannot be opened returns false, so callers wrap this in QVERIFY rather than
    // going on without a file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The header names six columns, and every line, the header included, ends in CRLF.
    QString text = QStringLiteral("TIME_STEP,ANALYSIS_COMMENTS,ALARM_STATUS,ALARM_LEVEL,CONTRIBUTING_PARAMETERS,"
                                  "EVENT_STATUS\r\n");
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    // The header alone makes the byte count positive, so an empty list of lines still returns true
    // and yields a header-only file.
    return file.write(text.toLocal8Bit()) > 0;
}

// Result lines of the first day: 02:00 am (the user's label) and 03:00 am,
// and of 03/08 at 06:00 am (run 10's event).
QStringList resultLines()
{
    // Fields with commas are quoted ("high, then low", "CL,PH"). The sixth value in each line is
    // the file's event status, and the import does not copy it into the archive as it stands: run
    // 9 stores 1,0,0 for these 0,0,1 values.
    return {QStringLiteral("03/07/2010 02:00 am,\"high, then low\",1,0.9,\"CL,PH\",0"),
            QStringLiteral("03/07/2010 03:00 am,\"\",0,0.1,\"\",0"),
            QStringLiteral("03/08/2010 06:00 am,\"\",1,0.8,\"CL\",1")};
}

// Returns one '|'-joined line per archived row of the run, with the time formatted as MM-dd HH:mm.
// For example, the first line above becomes "03-07 02:00|high, then low|1|0.9|CL,PH|1|VESTRA|L9".
// On a failed query it returns just the error text, so a comparison fails and shows that text.
QStringList archive(Database& db, const QString& run)
{
    QStringList out;
    Query q(db);
    // ALARM_STATUS, ALARM_LEVEL and CONTRIBUTING_PARAMETERS land in DETECTION_INDICATOR,
    // DETECTION_PROBABILITY and RELATED_PARAMETER. ORDER BY makes list positions chronological,
    // which the index checks on run 10 depend on.
    if (!q.exec(QStringLiteral("SELECT TIME_STEP, ANALYSIS_COMMENTS, DETECTION_INDICATOR, DETECTION_PROBABILITY, "
                               "RELATED_PARAMETER, EVENT_STATUS, APPLICATION_ID, LOCATION_ID "
                               "FROM ANALYSIS_RESULTS_ARCHIVE WHERE RUN_ID = ? ORDER BY TIME_STEP"),
                {run}))
        return {db.lastError().text};
    // Section indexes follow the SELECT: 0 is the time, 5 is EVENT_STATUS, 6 is the application
    // and 7 is the location.
    while (q.next())
        out << q.dateTime(0).toString(QStringLiteral("MM-dd HH:mm")) + QLatin1Char('|') + q.text(1) + QLatin1Char('|')
                   + q.text(2) + QLatin1Char('|') + q.text(3) + QLatin1Char('|') + q.text(4) + QLatin1Char('|')
                   + q.text(5) + QLatin1Char('|') + q.text(6) + QLatin1Char('|') + q.text(7);
    return out;
}

} // namespace

// Each slot paired with a _data slot runs once per engine row from addEngineRows, and QFETCH reads
// that engine. The lock test runs on SQLite only.
class TestResultsJobs : public QObject {
    Q_OBJECT
private slots:
    void importsRunsInNumericOrder_data() { addEngineRows(); }
    // Runs "9", "10" and "11" would sort lexically as 10, 11, 9, so the expected texts prove the
    // job orders runs by number.
    void importsRunsInNumericOrder()
    {
        QFETCH(Engine, engine);
        OPEN_COMPONENT(c, engine);
        QVERIFY2(seedDatasetBatch(c.library.db), qPrintable(c.library.db.lastError().text));
        for (const char* run : {"9", "10", "11"})
            QVERIFY(writeResults(c, QString::fromLatin1(run), resultLines()));
        // The job is given the folder holding the results files, the batch ID and the job name.
        // The returned record collects every status text in order, ending with "DONE".
        const JobRecord record = c.run(c.folder(), QStringLiteral("B9"), kImport);
        QCOMPARE(record.texts, (QStringList{QStringLiteral("Importing Run: 9"), QStringLiteral("Importing Run: 10"),
                                            QStringLiteral("Importing Run: 11"),
                                            QStringLiteral("Batch results datasets imported."),
                                            QStringLiteral("DONE")}));
        // The baseline run keeps the user's label; run 10 gets only its event.
        QCOMPARE(archive(c.library.db, QStringLiteral("9")),
                 (QStringList{QStringLiteral("03-07 02:00|high, then low|1|0.9|CL,PH|1|VESTRA|L9"),
                              QStringLiteral("03-07 03:00||0|0.1||0|VESTRA|L9"),
                              QStringLiteral("03-08 06:00||1|0.8|CL|0|VESTRA|L9")}));
        // Field 5 of row 0 (03-07 02:00) is 0 for run 10, although the baseline run stores 1
        // there.
        QCOMPARE(archive(c.library.db, QStringLiteral("10")).value(0).section(QLatin1Char('|'), 5, 5), QStringLiteral("0"));
        // Row 2 is 03-08 06:00, run 10's event step, and it is the only one of the three rows
        // marked 1.
        QCOMPARE(archive(c.library.db, QStringLiteral("10")).value(2).section(QLatin1Char('|'), 5, 5), QStringLiteral("1"));
        // Run 11 still gets all three rows archived.
        QCOMPARE(archive(c.library.db, QStringLiteral("11")).size(), 3);
    }

    void importFailures_data() { addEngineRows(); }
    // The steps share one database and folder, so each step starts from the archive state the
    // previous one left.
    void importFailures()
    {
        QFETCH(Engine, engine);
        OPEN_COMPONENT(c, engine);
        QVERIFY2(seedDatasetBatch(c.library.db), qPrintable(c.library.db.lastError().text));
        // With no results file for any run, the job reports a single message and then "DONE".
        JobRecord record = c.run(c.folder(), QStringLiteral("B9"), kImport);
        QCOMPARE(record.texts, (QStringList{QStringLiteral("No files for Runs in this Batch were found!"),
                                            QStringLiteral("DONE")}));

        // A file of only its header loads nothing.
        QVERIFY(writeResults(c, QStringLiteral("9"), {}));
        // A header-only file gives exactly two notices, the load failure and the loader log path,
        // and the archive stays empty.
        record = c.run(c.folder(), QStringLiteral("B9"), kImport);
        QCOMPARE(record.notices.size(), 2);
        QCOMPARE(record.notices.value(0), QStringLiteral("Results Import: Data file failed to load data for Run: 9."));
        QVERIFY(record.notices.value(1).startsWith(QStringLiteral("Import Batch Results: SQL Loader log file may be viewed at: ")));
        QCOMPARE(scalar(c.library.db, QStringLiteral("SELECT COUNT(*) FROM ANALYSIS_RESULTS_ARCHIVE")), 0);

        // An overwrite whose file cannot be read keeps the archived rows.
        QVERIFY(writeResults(c, QStringLiteral("9"), resultLines()));
        // A good import comes first, so that the failing overwrites that follow have three rows
        // they must keep.
        record = c.run(c.folder(), QStringLiteral("B9"), kImport);
        QCOMPARE(archive(c.library.db, QStringLiteral("9")).size(), 3);
        // Three fields instead of six.
        QVERIFY(writeResults(c, QStringLiteral("9"), {QStringLiteral("03/07/2010 02:00 am,x,1")}));
        record = c.run(c.folder(), QStringLiteral("B9"), kImport, false, false, false, 0, false, true);
        // The first status is a Failure whose text ends with the header hint, and run 9's rows
        // stay at three.
        QCOMPARE(record.kinds.value(0), StatusKind::Failure);
        QVERIFY2(record.texts.value(0).endsWith(
                     QStringLiteral(" Expecting single header record.  If more than one, delete and import again.")),
                 qPrintable(record.texts.value(0)));
        QCOMPARE(archive(c.library.db, QStringLiteral("9")).size(), 3);
        // A time step the samples do not have skips the run and keeps its rows.
        QVERIFY(writeResults(c, QStringLiteral("9"), {QStringLiteral("03/07/2010 02:30 am,x,1,0.5,,0")}));
        record = c.run(c.folder(), QStringLiteral("B9"), kImport, false, false, false, 0, false, true);
        QCOMPARE(record.texts.value(1), QStringLiteral("Results for Run: 9 are not in sync with the sample data. Skipping Run."));
        QCOMPARE(archive(c.library.db, QStringLiteral("9")).size(), 3);
    }

    // While another program executes on the database, the import and delete
    // jobs and the direct archive and deletion are refused and change nothing;
    // afterwards the jobs run.
    void refusedWhileAnotherProgramExecutes()
    {
        // Another process holds the "execution" lock under the database's typed name. The texts
        // are compared after withoutHolders, while the raw text must name the holder's pid.
        OPEN_COMPONENT(c, Engine::SQLite);
        QVERIFY2(seedDatasetBatch(c.library.db), qPrintable(c.library.db.lastError().text));
        QVERIFY(writeResults(c, QStringLiteral("9"), resultLines()));
        LockHolder holder = holdLock(typedName(c.library.db), QStringLiteral("execution"));
        QVERIFY(holder.held());
        JobRecord record = c.run(c.folder(), QStringLiteral("B9"), kImport);
        QCOMPARE(withoutHolders(record.texts), (QStringList{kExecutionRunningText, QStringLiteral("DONE")}));
        // One row per archive table for run 10 gives the delete job something it could remove. The
        // counts checked after Release show that it removed nothing.
        for (const char* table : {"ANALYSIS_RESULTS_ARCHIVE", "PARAMETER_TYPE_RESULTS_ARCHIVE"})
            QVERIFY(c.library.db.exec(QStringLiteral("INSERT INTO %1 (BATCH_ID, RUN_ID) VALUES ('B9', '10')")
                                          .arg(QLatin1String(table))));
        record = c.run({}, QStringLiteral("B9"), kDelete);
        QCOMPARE(withoutHolders(record.texts), (QStringList{kExecutionRunningText, QStringLiteral("DONE")}));
        QVERIFY2(record.texts.value(0).contains(QStringLiteral("(process %1)").arg(holder.pid())),
                 qPrintable(record.texts.value(0)));
        // This live result row lets the test check that the refused ArchiveResults did not move
        // it; the count stays 1.
        QVERIFY(c.library.db.exec(QStringLiteral("INSERT INTO ANALYSIS_RESULTS VALUES ('EDS1', 'L9', ?, 'c', '1', 0.5)"),
                                  {QDateTime(QDate(2010, 3, 7), QTime(1, 0))}));
        JobRecord direct;
        // The job object reports into direct. Waiting up to 60 s for done ensures that Export has
        // finished before the direct calls.
        clsMain* job = c.create(direct);
        // A job that does nothing opens the object's connection.
        QVERIFY(job->Export({}, QStringLiteral("B9"), {}, {}, QStringLiteral("NOTHING")));
        QVERIFY(QTest::qWaitFor([&] { return direct.done; }, 60000));
        // Both direct calls return false, and lastErrorText carries the execution-running text.
        QVERIFY(!job->ArchiveResults(QStringLiteral("B9"), QStringLiteral("9")));
        QCOMPARE(withoutHolders({job->lastErrorText()}), QStringList{kExecutionRunningText});
        QVERIFY(!job->DeleteBatchResults(QStringLiteral("B9")));
        QCOMPARE(withoutHolders({job->lastErrorText()}), QStringList{kExecutionRunningText});
        job->Release();
        QCOMPARE(scalar(c.library.db, QStringLiteral("SELECT COUNT(*) FROM ANALYSIS_RESULTS")), 1);
        QCOMPARE(firstColumn(c.library.db, QStringLiteral("SELECT RUN_ID FROM ANALYSIS_RESULTS_ARCHIVE")),
                 QStringList{QStringLiteral("10")});
        QCOMPARE(scalar(c.library.db, QStringLiteral("SELECT COUNT(*) FROM PARAMETER_TYPE_RESULTS_ARCHIVE")), 1);

        // Once the lock is released, the same delete empties the archive, and a new import
        // restores run 9's three rows.
        QVERIFY(holder.release());
        record = c.run({}, QStringLiteral("B9"), kDelete);
        QCOMPARE(record.texts.value(0), QStringLiteral("Batch results datasets deleted."));
        QCOMPARE(scalar(c.library.db, QStringLiteral("SELECT COUNT(*) FROM ANALYSIS_RESULTS_ARCHIVE")), 0);
        record = c.run(c.folder(), QStringLiteral("B9"), kImport);
        QVERIFY(record.texts.contains(QStringLiteral("Batch results datasets imported.")));
        QCOMPARE(archive(c.library.db, QStringLiteral("9")).size(), 3);
    }

    void deletionIsAllOrNothing_data() { addEngineRows(); }
    void deletionIsAllOrNothing()
    {
        QFETCH(Engine, engine);
        OPEN_COMPONENT(c, engine);
        Database& db = c.library.db;
        // Two batches, each with one row in both archive tables. batch.mid(1) gives run IDs "1"
        // and "2".
        QVERIFY(db.exec(QStringLiteral("INSERT INTO ANALYSIS_BATCHES (BATCH_ID, LOCATION_ID) VALUES ('B1', 'L1'), ('B2', 'L1')")));
        for (const QString& batch : {QStringLiteral("B1"), QStringLiteral("B2")}) {
            QVERIFY(db.exec(QStringLiteral("INSERT INTO ANALYSIS_RESULTS_ARCHIVE (BATCH_ID, RUN_ID) VALUES (?, ?)"),
                            {batch, batch.mid(1)}));
            QVERIFY(db.exec(QStringLiteral("INSERT INTO PARAMETER_TYPE_RESULTS_ARCHIVE (BATCH_ID, RUN_ID) VALUES (?, ?)"),
                            {batch, batch.mid(1)}));
        }
        // A deletion that fails on the second table leaves both whole.
        if (engine == Engine::SQLite) {
            // The trigger lets the first table's delete proceed and then fails the second. Counts
            // of 2 in both tables afterwards show that the first delete was rolled back.
            QVERIFY(db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON PARAMETER_TYPE_RESULTS_ARCHIVE "
                                           "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        } else {
            // PostgreSQL triggers call a function, so the function is created first.
            QVERIFY(db.exec(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN "
                                           "RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql")));
            QVERIFY(db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON PARAMETER_TYPE_RESULTS_ARCHIVE "
                                           "FOR EACH ROW EXECUTE FUNCTION refuse()")));
        }
        JobRecord record = c.run({}, QStringLiteral("B1"), QStringLiteral("DELETE RESULTS DATASETS"));
        QCOMPARE(record.kinds.value(0), StatusKind::Failure);
        QVERIFY2(record.texts.value(0).contains(QStringLiteral("refused")), qPrintable(record.texts.value(0)));
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM ANALYSIS_RESULTS_ARCHIVE")), 2);
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM PARAMETER_TYPE_RESULTS_ARCHIVE")), 2);

        // PostgreSQL's DROP TRIGGER needs the table name; SQLite's takes only the trigger name.
        QVERIFY(db.exec(QStringLiteral("DROP TRIGGER refuse") + (engine == Engine::SQLite ? QString() : QStringLiteral(" ON PARAMETER_TYPE_RESULTS_ARCHIVE"))));
        // Without the trigger, only B1's rows go, and B2's row remains in each table.
        record = c.run({}, QStringLiteral("B1"), QStringLiteral("DELETE RESULTS DATASETS"));
        QCOMPARE(record.texts.value(0), QStringLiteral("Batch results datasets deleted."));
        QCOMPARE(firstColumn(db, QStringLiteral("SELECT BATCH_ID FROM ANALYSIS_RESULTS_ARCHIVE")), QStringList{QStringLiteral("B2")});
        QCOMPARE(firstColumn(db, QStringLiteral("SELECT BATCH_ID FROM PARAMETER_TYPE_RESULTS_ARCHIVE")),
                 QStringList{QStringLiteral("B2")});
    }
};

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestResultsJobs)
#include "test_results_jobs.moc"
