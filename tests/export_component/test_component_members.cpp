// Members a client calls directly: the postings on text dates, archiving a
// run, and the script, loader and table writers.

#include "export_component/dataset_fixture.h"

using namespace vestra;
using namespace vestra::test;

// Each slot calls component members directly on one clsMain object, after a NOTHING export has
// read the settings and, where there is a database, opened the connection.
class TestComponentMembers : public QObject {
    Q_OBJECT
private slots:
    void postingsOnTextDates_data() { addEngineRows(); }
    void postingsOnTextDates()
    {
        QFETCH(Engine, engine);
        OPEN_COMPONENT(c, engine);
        // Seeds location L9 and batch B9; on failure the database's last error text is shown.
        QVERIFY2(seedDatasetBatch(c.library.db), qPrintable(c.library.db.lastError().text));
        JobRecord record;
        clsMain* job = c.create(record);
        QVERIFY(job->Export({}, QStringLiteral("B9"), {}, {}, QStringLiteral("NOTHING"))); // opens the connection
        // The members below are called only after the NOTHING job has reported DONE.
        QVERIFY(QTest::qWaitFor([&] { return record.done; }, 60000));

        // The range ends one day later than asked.
        QString start = QStringLiteral("03/07/2010 12:00 am"), end = QStringLiteral("03/07/2010 11:59 pm");
        // start and end are in-out: the call writes the range it posted back into them, which the
        // two checks below read; on failure lastErrorText is shown.
        QVERIFY2(job->PostBaselineDataByDateRange(QStringLiteral("B9"), QStringLiteral("9"), QStringLiteral("L9"), start,
                                                  end, true),
                 qPrintable(job->lastErrorText()));
        QCOMPARE(start, QStringLiteral("03/07/2010 12:00 am"));
        QCOMPARE(end, QStringLiteral("03/08/2010 11:00 pm"));

        // A polling rate that would never advance the grid is refused.
        start = QStringLiteral("03/07/2010 12:00 am");
        // Same batch, run and location as before, with a polling rate of 0 minutes.
        QVERIFY(!job->PostBaselineDataByInterval(QStringLiteral("B9"), QStringLiteral("9"), QStringLiteral("L9"), start,
                                                 end, true, 0));
        QCOMPARE(job->lastErrorText(), QStringLiteral("Polling Rate must be a whole number of minutes greater than zero."));

        // The event lands on the snapshot, not on the working samples.
        QVERIFY(job->PostEventData(QStringLiteral("B9"), QStringLiteral("10"), QStringLiteral("L9"),
                                   QStringLiteral("03/08/2010 06:00 am"), QStringLiteral("PAT1"), QStringLiteral("CN"),
                                   QStringLiteral("5"), QStringLiteral("0"), true));
        // After the posting the snapshot table holds 8 rows flagged as event and the working
        // samples table 2.
        QCOMPARE(scalar(c.library.db, QStringLiteral("SELECT COUNT(*) FROM ANALYSIS_SAMPLE_BASE WHERE EVENT_STATUS = '1'")), 8);
        QCOMPARE(scalar(c.library.db, QStringLiteral("SELECT COUNT(*) FROM ANALYSIS_SAMPLES WHERE EVENT_STATUS = '1'")), 2);
        // A concentration that is not a number is refused with its own text.
        QVERIFY(!job->PostEventData(QStringLiteral("B9"), QStringLiteral("10"), QStringLiteral("L9"),
                                    QStringLiteral("03/08/2010 06:00 am"), QStringLiteral("PAT1"), QStringLiteral("CN"),
                                    QStringLiteral("five"), QStringLiteral("0"), true));
        QCOMPARE(job->lastErrorText(), QStringLiteral("Contaminant Concentration for this Run is invalid!"));
        // The component's own text, with one blank after the first full stop.
        QVERIFY(!job->PostEventData(QStringLiteral("B9"), QStringLiteral("10"), QStringLiteral("L9"),
                                    QStringLiteral("03/20/2010 06:00 am"), QStringLiteral("PAT1"), QStringLiteral("CN"),
                                    QStringLiteral("5"), QStringLiteral("0"), true));
        QCOMPARE(job->lastErrorText(), QStringLiteral("Error inserting events. Baseline data has not been posted!"));
        // Cleared so the values read below come only from ScreenEventData.
        start.clear();
        end.clear();
        // EDSStart of 0 for the screening below.
        c.setSetting(QStringLiteral("EDSStart"), QStringLiteral("0"));
        // ScreenEventData writes the range it found into start and end.
        QVERIFY(job->ScreenEventData(start, end));
        QCOMPARE(start, QStringLiteral("03/07/2010 12:00 am")); // the event of the first day's 02:00 am label
        job->Release();
    }

    void archiveKeepsTheLiveTablesOnFailure_data() { addEngineRows(); }
    void archiveKeepsTheLiveTablesOnFailure()
    {
        QFETCH(Engine, engine);
        OPEN_COMPONENT(c, engine);
        Database& db = c.library.db;
        const QDateTime time(QDate(2010, 3, 7), QTime(1, 0));
        // One live result row of L1 at 01:00 am with probability 0.5, and its parameter type row
        // below.
        QVERIFY(db.exec(QStringLiteral("INSERT INTO ANALYSIS_RESULTS VALUES ('EDS1', 'L1', ?, 'c', '1', 0.5)"), {time}));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO PARAMETER_TYPE_RESULTS VALUES ('EDS1', 'L1', ?, 'CL')"), {time}));
        JobRecord record;
        clsMain* job = c.create(record);
        // The NOTHING kind only opens the connection here; the members are called after its DONE.
        QVERIFY(job->Export({}, QStringLiteral("B1"), {}, {}, QStringLiteral("NOTHING")));
        QVERIFY(QTest::qWaitFor([&] { return record.done; }, 60000));
        // RUN_ID may not be NULL: nothing is archived and the live rows stay.
        QVERIFY(!job->ArchiveResults(QStringLiteral("B1"), QString()));
        // The failure leaves its reason in lastErrorText.
        QVERIFY(!job->lastErrorText().isEmpty());
        // All or nothing: the live row stays and the parameter type archive gained none.
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM ANALYSIS_RESULTS")), 1);
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM PARAMETER_TYPE_RESULTS_ARCHIVE")), 0);
        // With run 1 the same call succeeds, empties the live table and moves the rows.
        QVERIFY(job->ArchiveResults(QStringLiteral("B1"), QStringLiteral("1")));
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM ANALYSIS_RESULTS")), 0);
        // The parameter type row is archived with CL.
        QCOMPARE(firstColumn(db, QStringLiteral("SELECT PARAMETER_TYPE_ID FROM PARAMETER_TYPE_RESULTS_ARCHIVE")),
                 QStringList{QStringLiteral("CL")});
        // RELATED_PARAMETER of the archived result reads back empty.
        QCOMPARE(firstColumn(db, QStringLiteral("SELECT RELATED_PARAMETER FROM ANALYSIS_RESULTS_ARCHIVE")),
                 QStringList{QString()});
        job->Release();
    }

    void writersLeaveThePasswordOut()
    {
        ComponentFixture c;
        // No OPEN_COMPONENT here: the component runs without a database.
        QVERIFY(withoutDatabase(c));
        // The password is stored only in scrambled form, the form the component reads.
        c.setSetting(QStringLiteral("Password"), PasswordScramble(QStringLiteral("s3cret")));
        JobRecord record;
        clsMain* job = c.create(record);
        job->Export({}, {}, {}, {}, QStringLiteral("NOTHING")); // reads the settings
        // The folder VESTRA_HOME names; files given by plain names are written there.
        const QString home = c.library.dir->filePath(QStringLiteral("home"));
        QVERIFY(job->CreateSQLPlusFile(QStringLiteral("Query.sql"), QStringLiteral("/tmp/out.csv"),
                                       QStringLiteral("SELECT 'A' FROM DUAL;"), QStringLiteral("SELECT 1 FROM DUAL;")));
        QCOMPARE(fileLines(QDir(home).filePath(QStringLiteral("Query.sql"))).value(6),
                 QStringLiteral("spool '/tmp/out.csv'"));
        // The batch file's third line calls sqlplus with VESTRA and the script only, with no
        // password on it.
        QVERIFY(job->CreateBatchSQLPlusFile(QStringLiteral("ExportQuery.bat"), QStringLiteral("Query.sql")));
        QCOMPARE(fileLines(QDir(home).filePath(QStringLiteral("ExportQuery.bat"))).value(2),
                 QStringLiteral("sqlplus VESTRA @Query.sql"));
        // A skip count of -1 is written as given, and an empty field list leaves a last line
        // holding one blank.
        QVERIFY(job->CreateSQLLoaderFile(QStringLiteral("load.ctl"), QStringLiteral("data.csv"), QStringLiteral("T"),
                                         QString(), -1));
        QCOMPARE(fileLines(QDir(home).filePath(QStringLiteral("load.ctl"))),
                 (QStringList{QStringLiteral("options (SKIP=-1, SILENT=(HEADER, FEEDBACK))"), QStringLiteral("load data"),
                              QStringLiteral(" infile 'data.csv'"), QStringLiteral(" into table T"),
                              QStringLiteral(" trailing nullcols"), QStringLiteral(" ")}));
        // An absolute path outside the home folder.
        const QString batch = c.library.dir->filePath(QStringLiteral("load.bat"));
        // The password is passed in, yet the second line runs sqlldr with VESTRA and the control
        // file alone.
        QVERIFY(job->CreateBatchLoadFile(QStringLiteral("load.ctl"), QStringLiteral("s3cret"), batch));
        QCOMPARE(fileLines(batch).value(1), QStringLiteral("sqlldr VESTRA control=load.ctl"));
        // A path whose folders do not exist makes the writer fail.
        QVERIFY(!job->CreateSQLLoaderFile(QStringLiteral("no/such/folder/load.ctl"), {}, {}, {}, 0));
        // No file written into the home folder may hold the plain password anywhere; the failing
        // file's name is shown.
        for (const QString& name : QDir(home).entryList(QDir::Files))
            QVERIFY2(!fileLines(QDir(home).filePath(name)).join(u' ').contains(QStringLiteral("s3cret")), qPrintable(name));
        // Header and rows are joined by commas, each line ends in CR LF, and a null value becomes
        // an empty field.
        QCOMPARE(job->RecordsetToCSV({QStringLiteral("A"), QStringLiteral("B")}, {{1, QVariant()}}),
                 QStringLiteral("A,B\r\n1,\r\n"));
        job->Release();
    }

    // A disk that fills while a file is written: the member fails with the
    // system's text, and the file it replaces stays whole.
    void writerOnAFullDisk()
    {
        ComponentFixture c;
        QVERIFY(withoutDatabase(c));
        JobRecord record;
        clsMain* job = c.create(record);
        job->Export({}, {}, {}, {}, QStringLiteral("NOTHING")); // reads the settings
        const QString home = c.library.dir->filePath(QStringLiteral("home"));
        // A first, small control file that fits; its bytes are kept to compare below.
        QVERIFY(job->CreateSQLLoaderFile(QStringLiteral("load.ctl"), QStringLiteral("data.csv"), QStringLiteral("T"),
                                         QStringLiteral("(A)"), 0));
        const QByteArray whole = fileBytes(QDir(home).filePath(QStringLiteral("load.ctl")));
        {
            // Writes of more than 512 bytes fail while disk is in scope; the limit ends with the
            // block.
            const WriteLimit disk(512);
            // A field list of 600 letters makes the control file larger than the limit.
            QVERIFY(!job->CreateSQLLoaderFile(QStringLiteral("load.ctl"), QStringLiteral("data.csv"),
                                              QStringLiteral("T"), QStringLiteral("(%1)").arg(QString(600, u'A')), 0));
        }
        // The text names the file and ends with the system's reason.
        QVERIFY2(job->lastErrorText().startsWith(QStringLiteral("Could not write ")) && job->lastErrorText().endsWith(QStringLiteral(": File too large")), qPrintable(job->lastErrorText()));
        // Only load.ctl is left: no temporary file beside it.
        QCOMPARE(namesFor(home, QStringLiteral("load.ctl")), QStringList{QStringLiteral("load.ctl")});
        // The earlier file is byte for byte what it was.
        QCOMPARE(fileBytes(QDir(home).filePath(QStringLiteral("load.ctl"))), whole);
        job->Release();
    }

private:
    // The component with a settings file and a program folder of the test's
    // own, and no database.
    static bool withoutDatabase(ComponentFixture& c)
    {
        // False when the temporary folder could not be made.
        if (!c.library.dir->isValid())
            return false;
        // Both variables are set for this process before the factory is taken, so the component
        // finds its home and settings through them.
        qputenv("VESTRA_HOME", c.library.dir->filePath(QStringLiteral("home")).toLocal8Bit());
        qputenv("VESTRA_SETTINGS", c.settingsPath().toLocal8Bit());
        // The factory is resolved straight from the library; nothing opens or seeds a database.
        c.factory = reinterpret_cast<exportcomponent::Factory>(
            QLibrary(componentLibraryPath()).resolve(exportcomponent::kFactorySymbol));
        return c.factory != nullptr;
    }
};

// QTEST_MAIN builds the main function that runs every private slot of the class.
QTEST_MAIN(TestComponentMembers)
#include "test_component_members.moc"
