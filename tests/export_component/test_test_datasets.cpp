// The test datasets of a batch, one file per run.

#include "export_component/dataset_fixture.h"

using namespace vestra;
using namespace vestra::test;

namespace {

const QString kExport = QStringLiteral("EXPORT TEST DATASETS");
const QString kSuccess = QStringLiteral("Batch test datasets exported.  Filename = Run_<Run ID>_Dataset.csv");

QString dataset(const ComponentFixture& c, const QString& run)
{
    return QDir(c.folder()).filePath(QStringLiteral("Run_") + run + QStringLiteral("_Dataset.csv"));
}

} // namespace

class TestTestDatasets : public QObject {
    Q_OBJECT
private slots:
    void timeSeriesFiles_data() { addEngineRows(); }
    void timeSeriesFiles()
    {
        QFETCH(Engine, engine);
        OPEN_COMPONENT(c, engine);
        QVERIFY2(seedDatasetBatch(c.library.db), qPrintable(c.library.db.lastError().text));
        c.setSetting(QStringLiteral("EDSStart"), QStringLiteral("1"));
        c.setSetting(QStringLiteral("EDSEnd"), QStringLiteral("5"));
        QVERIFY(c.library.db.exec(QStringLiteral("UPDATE Baseline_Data SET Sample_Value = ? WHERE Parameter_ID = 'PH' "
                                                 "AND Time_Step = ?"),
                                  {QStringLiteral("a,\"b\""), QDateTime(QDate(2010, 3, 7), QTime(1, 0))}));

        JobRecord record = c.run(c.folder(), QStringLiteral("B9"), kExport, true, true, false, 0, true);
        QCOMPARE(record.texts, (QStringList{QStringLiteral("Exporting Run: 9"), QStringLiteral("Exporting Run: 10"),
                                            QStringLiteral("Exporting Run: 11"), kSuccess, QStringLiteral("DONE")}));
        QVERIFY(!QFile::exists(dataset(c, QStringLiteral("9"))));

        // Run 10: its window starts at the first sample (kept) and ends at
        // the last one (dropped); the event covers three steps of CL.
        const QStringList ten = fileLines(dataset(c, QStringLiteral("10")));
        QCOMPARE(ten.value(0), QStringLiteral("Time_Step, Event_Status,CL,PH"));
        QCOMPARE(ten.value(1), QStringLiteral("03/07/2010 12:00 am,0,1.5,7.2"));
        QCOMPARE(ten.value(2), QStringLiteral("03/07/2010 01:00 am,0,1.5,\"a,\"\"b\"\"\""));
        QCOMPARE(ten.value(3), QStringLiteral("03/07/2010 02:00 am,0,1.5,7.2")); // the user's label is not the event's
        QCOMPARE(ten.value(4), QStringLiteral("03/07/2010 03:00 am,0,1.5,"));   // no PH sample
        QVERIFY(ten.contains(QStringLiteral("03/08/2010 05:00 am,0,1.5,7.2")));
        QVERIFY(ten.contains(QStringLiteral("03/08/2010 06:00 am,1,1.75,7.2")));
        QVERIFY(ten.contains(QStringLiteral("03/08/2010 07:00 am,1,2,7.2")));
        QVERIFY(ten.contains(QStringLiteral("03/08/2010 08:00 am,1,1.75,7.2")));
        QVERIFY(ten.contains(QStringLiteral("03/08/2010 09:00 am,0,1.5,7.2")));
        QCOMPARE(ten.last(), QStringLiteral("03/09/2010 10:00 pm,0,1.5,7.2"));
        QCOMPARE(ten.size(), 1 + 71);

        // Run 11 starts one day before its event, without run 10's event.
        const QStringList eleven = fileLines(dataset(c, QStringLiteral("11")));
        QCOMPARE(eleven.value(1), QStringLiteral("03/08/2010 12:00 am,0,1.5,7.2"));
        QVERIFY(eleven.contains(QStringLiteral("03/08/2010 06:00 am,0,1.5,7.2")));
        QVERIFY(eleven.contains(QStringLiteral("03/09/2010 07:00 am,1,2,7.2")));

        // With its option the baseline run's file holds the whole posting with
        // the user's labels.
        record = c.run(c.folder(), QStringLiteral("B9"), kExport, true, false, true, 0, false);
        QCOMPARE(record.texts.value(3), kSuccess);
        const QStringList nine = fileLines(dataset(c, QStringLiteral("9")));
        QCOMPARE(nine.value(0), QStringLiteral("Time_Step,CL,PH"));
        QCOMPARE(nine.value(1), QStringLiteral("03/07/2010 00:00,1.5,7.2"));
        QCOMPARE(nine.last(), QStringLiteral("03/09/2010 23:00,1.5,7.2"));
    }

    void parameterLayoutDropsTheWindowStart_data() { addEngineRows(); }
    void parameterLayoutDropsTheWindowStart()
    {
        QFETCH(Engine, engine);
        OPEN_COMPONENT(c, engine);
        QVERIFY2(seedDatasetBatch(c.library.db), qPrintable(c.library.db.lastError().text));
        c.setSetting(QStringLiteral("EDSStart"), QStringLiteral("1"));
        c.setSetting(QStringLiteral("EDSEnd"), QStringLiteral("5"));
        const JobRecord record = c.run(c.folder(), QStringLiteral("B9"), kExport, false, false, true, 0, true);
        QCOMPARE(record.texts.value(3), kSuccess);
        const QStringList eleven = fileLines(dataset(c, QStringLiteral("11")));
        QCOMPARE(eleven.value(0), QStringLiteral("TIME_STEP,EVENT_STATUS,SAMPLE_VALUE,SAMPLE_QUALITY,PARAMETER_ID"));
        QCOMPARE(eleven.value(1), QStringLiteral("03/08/2010 01:00,0,1.5,Normal,CL"));
        QCOMPARE(eleven.value(2), QStringLiteral("03/08/2010 01:00,0,7.2,Normal,PH"));
        QVERIFY(eleven.contains(QStringLiteral("03/09/2010 07:00,1,2,Normal,CL")));
        QCOMPARE(eleven.last(), QStringLiteral("03/09/2010 22:00,0,7.2,Normal,PH"));
        QCOMPARE(fileLines(dataset(c, QStringLiteral("9"))).value(7), QStringLiteral("03/07/2010 03:00,0,1.5,Normal,CL"));
    }

    // A client's window reading through the component at every yield of the
    // export and at every Status text gets no read of the job cut short: each
    // file is the one the job writes alone.
    void windowReadsAtEveryYield_data() { addEngineRows(); }
    void windowReadsAtEveryYield()
    {
        QFETCH(Engine, engine);
        OPEN_COMPONENT(c, engine);
        QVERIFY(seedDatasetBatch(c.library.db, QStringLiteral("60")));
        const QStringList runs{QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11")};
        QCOMPARE(c.run(c.folder(), QStringLiteral("B9"), kExport, true, true, true, 0, true).texts.value(3), kSuccess);
        QList<QByteArray> lone;
        for (const QString& run : runs) {
            lone << fileBytes(dataset(c, run));
            QVERIFY(QFile::remove(dataset(c, run)));
        }
        QCOMPARE(lone.value(0).count('\n'), 1 + 72);

        const WindowReads window(c);
        QCOMPARE(c.run(c.folder(), QStringLiteral("B9"), kExport, true, true, true, 0, true).texts.value(3), kSuccess);
        QVERIFY2(window.duringJob() >= 4, qPrintable(QString::number(window.duringJob())));
        for (qsizetype i = 0; i < runs.size(); ++i)
            QVERIFY2(fileBytes(dataset(c, runs[i])) == lone[i], qPrintable(runs[i]));
    }

    // A disk that fills while a dataset is written: the export stops with the
    // system's text and leaves neither a cut file nor its temporary one.
    void fullDiskLeavesNoCutFile()
    {
        // The posting's database must not share the small disk: the server's.
        if (!postgresConfigured())
            QSKIP("VESTRA_TEST_PG is not set");
        OPEN_COMPONENT(c, Engine::PostgreSQL);
        QVERIFY(seedDatasetBatch(c.library.db));
        JobRecord record;
        {
            const WriteLimit disk(1024);
            record = c.run(c.folder(), QStringLiteral("B9"), kExport, true, true, true, 0, true);
        }
        QCOMPARE(record.texts.value(0), QStringLiteral("Exporting Run: 9"));
        QCOMPARE(record.kinds.value(1), StatusKind::Failure);
        QVERIFY2(record.texts.value(1).startsWith(QStringLiteral("Could not write ")) && record.texts.value(1).endsWith(QStringLiteral(": File too large")), qPrintable(record.texts.value(1)));
        QCOMPARE(record.texts.value(2), QStringLiteral("DONE"));
        QCOMPARE(namesFor(c.folder(), QStringLiteral("Run_")), QStringList());
    }

    void pollingGridAndAFailingEvent_data() { addEngineRows(); }
    void pollingGridAndAFailingEvent()
    {
        QFETCH(Engine, engine);
        OPEN_COMPONENT(c, engine);
        QVERIFY(seedDatasetBatch(c.library.db, QStringLiteral("60")));
        // Run 12's profile runs past the data: the export stops there.
        QVERIFY(c.library.db.exec(QStringLiteral("INSERT INTO ANALYSIS_RUNS (BATCH_ID, RUN_ID, RUN_DESCRIPTION, "
                                                 "EVENT_START_TIME_STEP, CONTAMINANT_ID, CONTAMINANT_CONCENTRATION, "
                                                 "PATTERN_ID) VALUES ('B9', '12', '12-event', ?, 'CN', '5', 'PAT1')"),
                                  {QDateTime(QDate(2010, 3, 9), QTime(22, 0))}));
        const JobRecord record = c.run(c.folder(), QStringLiteral("B9"), kExport, true, true, true, 0, false);
        QCOMPARE(record.texts.mid(3), (QStringList{QStringLiteral("Exporting Run: 12"),
                                                   QStringLiteral("There was a problem posting event data for export!"),
                                                   QStringLiteral("DONE")}));
        QCOMPARE(record.kinds.value(4), StatusKind::Failure);
        // On the grid the missing PH sample holds the value before it.
        QCOMPARE(fileLines(dataset(c, QStringLiteral("9"))).value(4), QStringLiteral("03/07/2010 03:00 am,1.5,7.2"));
        QVERIFY(QFile::exists(dataset(c, QStringLiteral("11"))));
        QVERIFY(!QFile::exists(dataset(c, QStringLiteral("12"))));
        QCOMPARE(scalar(c.library.db, QStringLiteral("SELECT POLLING_RATE FROM ANALYSIS_BATCHES WHERE BATCH_ID = 'B9'")), 60);
    }
};

QTEST_MAIN(TestTestDatasets)
#include "test_test_datasets.moc"
