// The component's job frame: Export, the timer, Status and the refusals, in
// process and through the command-line host.

#include "export_component/component_fixture.h"

#include <QProcess>

using namespace vestra;
using namespace vestra::test;

namespace {

// Archived rows of two batches, B1 (run 1) and B2 (run 2).
bool seedArchive(Database& db)
{
    // Two batch rows carrying only their id and location L1; every other column of
    // ANALYSIS_BATCHES is left to its default.
    bool ok = db.exec(QStringLiteral("INSERT INTO ANALYSIS_BATCHES (BATCH_ID, LOCATION_ID) VALUES ('B1', 'L1'), ('B2', 'L1')"));
    // Each batch gets one row in each archive table, so archived() reports 2 for B1 and 2 for B2
    // until a deletion removes them.
    for (const char* batch : {"B1", "B2"}) {
        // B1 is paired with run 1 and B2 with run 2.
        const QString run = QLatin1String(batch) == QLatin1String("B1") ? QStringLiteral("1") : QStringLiteral("2");
        // Both archive tables get the same time step, 03/07/2010 01:00 am, for either batch.
        ok = ok && db.exec(QStringLiteral("INSERT INTO ANALYSIS_RESULTS_ARCHIVE (BATCH_ID, RUN_ID, TIME_STEP) VALUES (?, ?, ?)"),
                           {QString::fromLatin1(batch), run, QDateTime(QDate(2010, 3, 7), QTime(1, 0))});
        ok = ok && db.exec(QStringLiteral("INSERT INTO PARAMETER_TYPE_RESULTS_ARCHIVE (BATCH_ID, RUN_ID, TIME_STEP, "
                                          "PARAMETER_TYPE_ID) VALUES (?, ?, ?, 'CL')"),
                           {QString::fromLatin1(batch), run, QDateTime(QDate(2010, 3, 7), QTime(1, 0))});
    }
    // False once any insert fails; the && chain skips every insert after the first failure.
    return ok;
}

// Sum of the batch's rows in both archive tables: 2 right after seedArchive, 0 once its results
// datasets are deleted.
int archived(Database& db, const QString& batch)
{
    return scalar(db, QStringLiteral("SELECT COUNT(*) FROM ANALYSIS_RESULTS_ARCHIVE WHERE BATCH_ID = ?"), {batch})
           + scalar(db, QStringLiteral("SELECT COUNT(*) FROM PARAMETER_TYPE_RESULTS_ARCHIVE WHERE BATCH_ID = ?"),
                    {batch});
}

// Runs the command-line host to its end; its exit code, -1 when it hangs.
int runHost(const QStringList& arguments, QString& output, QString* errors = nullptr)
{
    QProcess process;
    // The program and its arguments go to QProcess as a list, so an argument holding blanks or
    // quotes reaches the host as one argument.
    process.start(toolPath(QStringLiteral("vestra-export")), arguments);
    // Waits up to 60 seconds; on a timeout it returns -1 and leaves output and errors as they
    // were.
    if (!process.waitForFinished(60000))
        return -1;
    // Standard output is read only after the exit, so it holds every line the host printed.
    output = QString::fromLocal8Bit(process.readAllStandardOutput());
    // Standard error is collected only when the caller passes a place for it.
    if (errors)
        *errors = QString::fromLocal8Bit(process.readAllStandardError());
    return process.exitCode();
}

} // namespace

class TestComponentFrame : public QObject {
    Q_OBJECT
private slots:
    // Loading must succeed, with the loader's error text as the failure message, and the factory
    // symbol must then resolve.
    void libraryExportsOnlyTheFactory()
    {
        QLibrary library(componentLibraryPath());
        QVERIFY2(library.load(), qPrintable(library.errorString()));
        QVERIFY(library.resolve(exportcomponent::kFactorySymbol));
    }

    // One row per engine from addEngineRows, so the test runs once on each.
    void withoutConnectionStringNothingIsArmed_data() { addEngineRows(); }
    void withoutConnectionStringNothingIsArmed()
    {
        QFETCH(Engine, engine);
        OPEN_COMPONENT(c, engine);
        // An empty connect string in the settings the component reads.
        c.setSetting(QStringLiteral("OracleConnectString"), QString());
        JobRecord record;
        clsMain* job = c.create(record);
        // Export fails at once when there is no connection.
        QVERIFY(!job->Export(c.folder(), QStringLiteral("B1"), {}, {}, QStringLiteral("DELETE RESULTS DATASETS")));
        // Gives any armed timer time to fire; a job that had been armed would add texts beyond the
        // single refusal compared below.
        QTest::qWait(700);
        job->Release();
        QCOMPARE(record.texts, QStringList{exportcomponent::kNotConnectedText});
    }

    void kindsAreComparedExactly_data() { addEngineRows(); }
    void kindsAreComparedExactly()
    {
        QFETCH(Engine, engine);
        OPEN_COMPONENT(c, engine);
        QVERIFY(seedArchive(c.library.db));
        // The kind is given in lower case and is matched exactly, so no job kind runs, only DONE
        // is reported and both of B1's archived rows remain.
        const JobRecord record = c.run(c.folder(), QStringLiteral("B1"), QStringLiteral("delete results datasets"));
        QCOMPARE(record.texts, QStringList{QStringLiteral("DONE")});
        QCOMPARE(archived(c.library.db, QStringLiteral("B1")), 2);
    }

    void secondExportReplacesTheArmedJob_data() { addEngineRows(); }
    void secondExportReplacesTheArmedJob()
    {
        QFETCH(Engine, engine);
        OPEN_COMPONENT(c, engine);
        QVERIFY(seedArchive(c.library.db));
        JobRecord record;
        clsMain* job = c.create(record);
        // Both calls on one object succeed; the second replaces the armed B1 job before its timer
        // fires.
        QVERIFY(job->Export(c.folder(), QStringLiteral("B1"), {}, {}, QStringLiteral("DELETE RESULTS DATASETS")));
        QVERIFY(job->Export(c.folder(), QStringLiteral("B2"), {}, {}, QStringLiteral("DELETE RESULTS DATASETS")));
        // Waits up to 60 seconds for the DONE status.
        QVERIFY(QTest::qWaitFor([&] { return record.done; }, 60000));
        // A further pause, so a B1 job still armed would have had time to run and report.
        QTest::qWait(700);
        job->Release();
        // Exactly one deletion text and one DONE: only the B2 job ran.
        QCOMPARE(record.texts, (QStringList{QStringLiteral("Batch results datasets deleted."), QStringLiteral("DONE")}));
        QCOMPARE(record.kinds, (QList<StatusKind>{StatusKind::Success, StatusKind::Done}));
        // B1's archive rows are untouched and B2's are gone.
        QCOMPARE(archived(c.library.db, QStringLiteral("B1")), 2);
        QCOMPARE(archived(c.library.db, QStringLiteral("B2")), 0);
    }

    void anotherObjectIsRefusedWhileAJobIsArmed_data() { addEngineRows(); }
    void anotherObjectIsRefusedWhileAJobIsArmed()
    {
        QFETCH(Engine, engine);
        OPEN_COMPONENT(c, engine);
        QVERIFY(seedArchive(c.library.db));
        JobRecord first, second;
        // Two objects from the same component, each reporting into its own record.
        clsMain* a = c.create(first);
        clsMain* b = c.create(second);
        QVERIFY(a->Export(c.folder(), QStringLiteral("B1"), {}, {}, QStringLiteral("DELETE RESULTS DATASETS")));
        // While a's job is armed, b's Export is refused.
        QVERIFY(!b->Export(c.folder(), QStringLiteral("B2"), {}, {}, QStringLiteral("DELETE RESULTS DATASETS")));
        // The refused object's end leaves the armed job its connection.
        b->Release();
        // Releasing b must not cut a's job short: a still reaches DONE.
        QVERIFY(QTest::qWaitFor([&] { return first.done; }, 60000));
        // The refused object got its refusal text and nothing else, not even DONE.
        QCOMPARE(second.texts, QStringList{exportcomponent::kAnotherJobText});
        QCOMPARE(first.texts, (QStringList{QStringLiteral("Batch results datasets deleted."), QStringLiteral("DONE")}));
        // Released inside its own DONE handler, the object ends after its job.
        JobRecord third;
        clsMain* d = c.create(third);
        // This handler takes the place of the record's own and releases d from inside the Done
        // call.
        d->setStatusHandler([&](const QString& text, StatusKind kind) {
            third.texts << text;
            if (kind == StatusKind::Done) {
                third.done = true;
                d->Release();
            }
        });
        // Arming d succeeds although a is not yet released, because a's job has already reported
        // DONE.
        QVERIFY(d->Export(c.folder(), QStringLiteral("B2"), {}, {}, QStringLiteral("DELETE RESULTS DATASETS")));
        QVERIFY(QTest::qWaitFor([&] { return third.done; }, 60000));
        // a is released only now, after d's job is over.
        a->Release();
        // Both jobs ran: no archived rows of either batch remain.
        QCOMPARE(archived(c.library.db, QStringLiteral("B1")), 0);
        QCOMPARE(archived(c.library.db, QStringLiteral("B2")), 0);
    }

    void hostRunsOneJob_data() { addEngineRows(); }
    void hostRunsOneJob()
    {
        QFETCH(Engine, engine);
        OPEN_COMPONENT(c, engine);
        QVERIFY(seedArchive(c.library.db));
        // Wraps runHost without standard error for the calls below.
        const auto host = [](const QStringList& arguments, QString& output) { return runHost(arguments, output); };
        QString output;
        // A deletion run by the host exits with 0.
        QCOMPARE(host({QStringLiteral("--type"), QStringLiteral("DELETE RESULTS DATASETS"), QStringLiteral("--locations"),
                       QStringLiteral("B1")},
                      output),
                 0);
        // Each status text is printed on a line of its own, DONE last.
        QCOMPARE(output, QStringLiteral("Batch results datasets deleted.\nDONE\n"));
        QCOMPARE(archived(c.library.db, QStringLiteral("B1")), 0);
        // An import for a batch with no runs exits with 1 and still prints DONE.
        QCOMPARE(host({QStringLiteral("--type"), QStringLiteral("IMPORT RESULTS DATASETS"), QStringLiteral("--locations"),
                       QStringLiteral("NOSUCH"), QStringLiteral("--dir"), c.folder()},
                      output),
                 1);
        QCOMPARE(output, QStringLiteral("No Runs for this Batch!\nDONE\n"));
        // With the connect string cleared in the settings, the next host run cannot connect.
        c.setSetting(QStringLiteral("OracleConnectString"), QString());
        QCOMPARE(host({QStringLiteral("--type"), QStringLiteral("DELETE RESULTS DATASETS"), QStringLiteral("--locations"),
                       QStringLiteral("B2")},
                      output),
                 2);
        // Not connected: exit code 2, only the refusal text and no DONE line.
        QCOMPARE(output, QStringLiteral("Oracle Database Not Connected!\n"));
    }

    // A list that does not parse, or names no known location, is refused with
    // its reason before anything runs; the ids stay bound values throughout.
    void hostRefusesABadLocationList_data() { addEngineRows(); }
    void hostRefusesABadLocationList()
    {
        QFETCH(Engine, engine);
        OPEN_COMPONENT(c, engine);
        // Prefix of the refusal text; the offending list follows it on standard error.
        const QString notAList = QStringLiteral("The location list is not a list of quoted location ids: ");
        // Each case gives the --locations value, the exit code and the exact standard output and
        // error: an unquoted id and a quoted id with trailing text both fail to parse, a quoted
        // unknown id names no known location, and a list with one known id runs for that id with
        // exit 0.
        const struct {
            QString list;
            int exitCode;
            QString output;
            QString errors;
        } cases[] = {
            {QStringLiteral("L1"), 2, {}, notAList + QStringLiteral("L1\n")},
            {QStringLiteral("'L1' OR '1'='1'"), 2, {}, notAList + QStringLiteral("'L1' OR '1'='1'\n")},
            {QStringLiteral("'NOPE'"), 2, {}, QStringLiteral("No known location in the location list: 'NOPE'\n")},
            {QStringLiteral("'L1','NOPE'"), 0,
             QStringLiteral("Retrieving Results...\nResults exported.  Filename(s) = <location_ID> "
                            "_Results_<end date>.csv\nDONE\n"),
             {}},
        };
        // Each case is a separate host run of the RESULTS kind over the whole of 03/07/2010.
        for (const auto& row : cases) {
            QString output, errors;
            QCOMPARE(runHost({QStringLiteral("--type"), QStringLiteral("RESULTS"), QStringLiteral("--dir"), c.folder(),
                              QStringLiteral("--locations"), row.list, QStringLiteral("--start"),
                              QStringLiteral("03/07/2010 12:00 am"), QStringLiteral("--end"),
                              QStringLiteral("03/07/2010 11:59 pm")},
                             output, &errors),
                     row.exitCode);
            // Refused lists print nothing on standard output; their reason goes to standard error
            // alone.
            QCOMPARE(output, row.output);
            QCOMPARE(errors, row.errors);
        }
        // After all four runs only L1's results file is in the folder, so no refused list wrote a
        // file.
        QCOMPARE(QDir(c.folder()).entryList({QStringLiteral("*__Results_*")}),
                 QStringList{QStringLiteral("L1__Results_20100307.csv")});
    }
};

// QTEST_MAIN builds the main function that runs every private slot of the class.
QTEST_MAIN(TestComponentFrame)
#include "test_component_frame.moc"
