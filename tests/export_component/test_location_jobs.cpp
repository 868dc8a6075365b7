// The per-location jobs, the analysis report and the settings they read.

#include "export_component/dataset_fixture.h"
#include "platform/database_lock.h"
#include "support/lock_holder.h"

using namespace vestra;
using namespace vestra::test;

namespace {

// Midnight of 03/07/2010, the time every result and sample step below counts from.
const QDateTime kFirst(QDate(2010, 3, 7), QTime(0, 0));

// Ten result steps of L1 five minutes apart, alerting (probability 1) at the
// given steps (1 to 10), 0 elsewhere.
bool addResults(Database& db, const QString& location, const QList<int>& alerting)
{
    // Steps run 1 to 10 at kFirst plus five minutes each, so step 1 is 00:05 and step 10 is 00:50;
    // the loop stops at the first failed insert.
    bool ok = true;
    for (int step = 1; ok && step <= 10; ++step)
        ok = db.exec(QStringLiteral("INSERT INTO ANALYSIS_RESULTS VALUES ('EDS1', ?, ?, 'ok', ?, ?)"),
                     {location, kFirst.addSecs(step * 300), alerting.contains(step) ? QStringLiteral("1") : QStringLiteral("0"),
                      alerting.contains(step) ? 1.0 : 0.0});
    return ok;
}

// Step n as text, n times five minutes after midnight: step 2 gives "03/07/2010 00:10" and step 0
// midnight itself.
QString stepText(int step)
{
    return kFirst.addSecs(step * 300).toString(QStringLiteral("MM/dd/yyyy HH:mm"));
}

// Samples of L1's two parameters at the given number of steps five minutes
// apart from kFirst: two rows a step.
bool addSamples(Database& db, int steps)
{
    // All inserts share one transaction, committed only when every one succeeded.
    Transaction tx(db);
    bool ok = tx.isOpen();
    // Step 0 is kFirst itself; n steps give 2n rows, 3 steps giving 6, and each value is its step
    // number as text.
    for (int step = 0; ok && step < steps; ++step)
        for (const char* parameter : {"P_CL", "P_PH"})
            ok = ok && db.exec(QStringLiteral("INSERT INTO Analysis_Samples (Time_Step, Parameter_ID, Sample_Value, "
                                              "Sample_Quality, Event_Status) VALUES (?, ?, ?, 'Normal', '0')"),
                               {kFirst.addSecs(step * 300), QString::fromLatin1(parameter), QString::number(step)});
    return ok && tx.commit();
}

// Location id, two underscores, Samples_ and the date of the range's end.
const QString kSamplesFile = QStringLiteral("L1__Samples_20100307.csv");

JobRecord runSamples(ComponentFixture& c)
{
    // A SAMPLES job for L1 over the whole of 03/07/2010 into the test's folder.
    return c.run(c.folder(), QStringLiteral("'L1'"), QStringLiteral("SAMPLES"), false, false, false, 0, false, false,
                 QStringLiteral("03/07/2010 12:00 am"), QStringLiteral("03/07/2010 11:59 pm"));
}

} // namespace

class TestLocationJobs : public QObject {
    Q_OBJECT
private slots:
    void alertPeriodsBridgeTheBuffer_data() { addEngineRows(); }
    void alertPeriodsBridgeTheBuffer()
    {
        QFETCH(Engine, engine);
        OPEN_COMPONENT(c, engine);
        // Alerting steps 1, 2, 5 and 9 at L1.
        QVERIFY(addResults(c.library.db, QStringLiteral("L1"), {1, 2, 5, 9}));
        c.setSetting(QStringLiteral("AlarmBuffer"), QStringLiteral("2"));
        // Threshold 0.5 with an alarm buffer of 2 steps.
        const JobRecord record = c.run(c.folder(), QStringLiteral("'L1'"), QStringLiteral("ALARMS"), false, false,
                                       false, 0.5, false, false, QStringLiteral("03/07/2010 12:00 am"),
                                       QStringLiteral("03/07/2010 11:59 pm"));
        // The second status text reports the alarm export.
        QCOMPARE(record.texts.value(1),
                 QStringLiteral("Alarm Results exported.  Filename(s) = <location_ID> _Alarms_<end date>.csv"));
        // Two settings lines and a header, then one line per alert period: steps 1, 2 and 5 make
        // one period, 00:05 to 00:25, because the quiet steps 3 and 4 are no more than the buffer
        // of 2, while the three quiet steps 6 to 8 exceed it, so step 9 opens a period of its own
        // that also ends at 9.
        QCOMPARE(fileLines(QDir(c.folder()).filePath(QStringLiteral("L1__Alerts_20100307.csv"))),
                 (QStringList{QStringLiteral("Threshold=0.5"), QStringLiteral("Alert Buffer=2"),
                              QStringLiteral("ALERT_START,ALERT_END"), stepText(1) + QLatin1Char(',') + stepText(5),
                              stepText(9) + QLatin1Char(',') + stepText(9)}));
    }

    void locationsRunInIdOrderAndFailAlone_data() { addEngineRows(); }
    void locationsRunInIdOrderAndFailAlone()
    {
        QFETCH(Engine, engine);
        OPEN_COMPONENT(c, engine);
        // Locations A and B beside L1.
        QVERIFY(c.library.db.exec(QStringLiteral("INSERT INTO Locations VALUES ('A', 'a', 3), ('B', 'b', 4)")));
        // A alerts at step 2, B at step 3.
        QVERIFY(addResults(c.library.db, QStringLiteral("A"), {2}));
        QVERIFY(addResults(c.library.db, QStringLiteral("B"), {3}));
        // B's file cannot be written: a folder stands in its place.
        QVERIFY(QDir(c.folder()).mkdir(QStringLiteral("B__Results_20100307.csv")));
        // The ids are listed as B, A and the unknown NONE.
        const JobRecord record = c.run(c.folder(), QStringLiteral("'B','A','NONE'"), QStringLiteral("RESULTS"), false,
                                       false, false, 0, false, false, QStringLiteral("03/07/2010 12:00 am"),
                                       QStringLiteral("03/07/2010 11:59 pm"));
        // Five texts in all, with A's success at index 1 and B's failure at index 3: A runs first
        // although listed second, and B's failure does not keep the job from DONE.
        QCOMPARE(record.texts.size(), 5);
        QCOMPARE(record.texts.value(1), QStringLiteral("Results exported.  Filename(s) = <location_ID> _Results_<end date>.csv"));
        QVERIFY2(record.texts.value(3).endsWith(QStringLiteral(" Location is: B")), qPrintable(record.texts.value(3)));
        QCOMPARE(record.texts.value(4), QStringLiteral("DONE"));
        // A's file: a header, then one line per step.
        const QStringList a = fileLines(QDir(c.folder()).filePath(QStringLiteral("A__Results_20100307.csv")));
        QCOMPARE(a.value(0), QStringLiteral("TIME_STEP,ANALYSIS_COMMENTS,DETECTION_INDICATOR,DETECTION_PROBABILITY,"
                                            "CONTRIBUTING_PARAMETERS"));
        QCOMPARE(a.value(2), stepText(2) + QStringLiteral(",\"ok\",1,1,"));

        // A list holding only an unknown id reports DONE and nothing else.
        const JobRecord none = c.run(c.folder(), QStringLiteral("'NONE'"), QStringLiteral("RESULTS"));
        QCOMPARE(none.texts, QStringList{QStringLiteral("DONE")});
    }

    void locationIdsNeverLeaveTheFolder_data() { addEngineRows(); }
    void locationIdsNeverLeaveTheFolder()
    {
        QFETCH(Engine, engine);
        OPEN_COMPONENT(c, engine);
        // An id made of parent-folder segments, stored as a location with results of its own.
        const QString hostile = QStringLiteral("../../../../TMP/RELESC/PWN");
        QVERIFY(c.library.db.exec(QStringLiteral("INSERT INTO Locations VALUES (?, 'x', 3)"), {hostile}));
        QVERIFY(addResults(c.library.db, hostile, {2}));
        // Four levels below the test folder, with the folders the id climbs to in place.
        const QDir top(c.folder());
        // The output folder sits four levels below the top, and TMP/RELESC, where the id's
        // segments would lead from there, exists so a write to it could succeed.
        QVERIFY(top.mkpath(QStringLiteral("a/b/c/out")) && top.mkpath(QStringLiteral("TMP/RELESC")));
        const QString out = top.filePath(QStringLiteral("a/b/c/out"));
        // Each kind with the word its file name carries.
        for (const auto& [kind, word] : {std::pair{QStringLiteral("SAMPLES"), QStringLiteral("__Samples_")},
                                         std::pair{QStringLiteral("RESULTS"), QStringLiteral("__Results_")},
                                         std::pair{QStringLiteral("ALARMS"), QStringLiteral("__Alerts_")}}) {
            const JobRecord record = c.run(out, QStringLiteral("'../../../../TMP/RELESC/PWN'"), kind, false, false,
                                           false, 0.5, false, false, QStringLiteral("03/07/2010 12:00 am"),
                                           QStringLiteral("03/07/2010 11:59 pm"));
            // For each kind the second status text is a success.
            QCOMPARE(record.kinds.value(1), StatusKind::Success);
            const QString name = word + QStringLiteral("20100307.csv");
            // The file is in the output folder, its name made from the id with each '/' turned to
            // '_' and a suffix after '~'.
            QVERIFY2(QFileInfo::exists(QDir(out).filePath(QStringLiteral(".._.._.._.._TMP_RELESC_PWN~750795e0") + name)),
                     qPrintable(kind));
            // Nothing was written where the id's segments lead.
            QVERIFY2(!QFileInfo::exists(top.filePath(QStringLiteral("TMP/RELESC/PWN") + name)), qPrintable(kind));
        }
    }

    // Locations whose ids differ only in characters a file name cannot hold
    // get a file each, with their own samples.
    void locationsWithOneSafeName_data() { addEngineRows(); }
    void locationsWithOneSafeName()
    {
        QFETCH(Engine, engine);
        OPEN_COMPONENT(c, engine);
        Database& db = c.library.db;
        // Ids A/B and A;B, each with a parameter of its own, linked to it, and one sample at
        // midnight.
        for (const auto& [location, parameter] : {std::pair{"A/B", "PA"}, std::pair{"A;B", "PB"}})
            QVERIFY(db.exec(QStringLiteral("INSERT INTO Locations VALUES (?, ?, 5)"), {location, location})
                    && db.exec(QStringLiteral("INSERT INTO Parameters (Parameter_ID, Parameter_Name) VALUES (?, ?)"),
                               {parameter, parameter})
                    && db.exec(QStringLiteral("INSERT INTO Location_Parameters VALUES (?, ?)"), {location, parameter})
                    && db.exec(QStringLiteral("INSERT INTO Analysis_Samples (Time_Step, Parameter_ID, Sample_Value, "
                                              "Sample_Quality) VALUES (?, ?, '1', 'Normal')"),
                               {kFirst, parameter}));
        const JobRecord record = c.run(c.folder(), QStringLiteral("'A/B','A;B'"), QStringLiteral("SAMPLES"), false,
                                       false, false, 0, false, false, QStringLiteral("03/07/2010 12:00 am"),
                                       QStringLiteral("03/07/2010 11:59 pm"));
        // The job ends with DONE.
        QCOMPARE(record.texts.value(record.texts.size() - 1), QStringLiteral("DONE"));
        // Both ids become A_B, and their different suffixes keep two files apart; each holds only
        // the header and its own parameter's sample.
        for (const auto& [name, parameter] : {std::pair{"A_B~239c020a__Samples_20100307.csv", "PA"},
                                              std::pair{"A_B~3716bf5a__Samples_20100307.csv", "PB"}})
            QCOMPARE(fileLines(QDir(c.folder()).filePath(QString::fromLatin1(name))),
                     (QStringList{QStringLiteral("PARAMETER_ID,TIME_STEP,SAMPLE_VALUE,SAMPLE_QUALITY"),
                                  QString::fromLatin1(parameter) + QLatin1Char(',') + stepText(0)
                                      + QStringLiteral(",1,Normal")}));
    }

    // The working tables hold one whole run only while no execution or posting
    // writes them: a job that reads them is refused meanwhile and writes nothing.
    void jobsRefusedWhileAPostingRuns_data() { addEngineRows(); }
    void jobsRefusedWhileAPostingRuns()
    {
        QFETCH(Engine, engine);
        OPEN_COMPONENT(c, engine);
        // 3 steps of samples (6 rows) and L1 results alerting at step 2.
        QVERIFY(addSamples(c.library.db, 3) && addResults(c.library.db, QStringLiteral("L1"), {2}));
        // The execution lock is held from outside the component, as a posting holds it while it
        // writes.
        LockHolder holder = holdLock(typedName(c.library.db), QStringLiteral("execution"));
        QVERIFY(holder.held());
        // Every kind that reads the working tables is tried while the lock is held.
        for (const char* kind : {"SAMPLES", "RESULTS", "RESULTS AND SAMPLES", "ALARMS", "ANALYSIS"}) {
            const JobRecord record = c.run(c.folder(), QStringLiteral("'L1'"), QString::fromLatin1(kind), false, false,
                                           false, 0.5, false, false, QStringLiteral("03/07/2010 12:00 am"),
                                           QStringLiteral("03/07/2010 11:59 pm"));
            // Once withoutHolders is applied, each job reports only the execution-running text and
            // DONE.
            QCOMPARE(withoutHolders(record.texts), (QStringList{kExecutionRunningText, QStringLiteral("DONE")}));
            // The refusal is reported as a Failure.
            QCOMPARE(record.kinds.value(0), StatusKind::Failure);
        }
        // No job wrote a CSV file.
        QCOMPARE(QDir(c.folder()).entryList({QStringLiteral("*.csv")}, QDir::Files), QStringList());

        // Once the lock is released, the same samples job succeeds.
        QVERIFY(holder.release());
        QCOMPARE(runSamples(c).kinds.value(1), StatusKind::Success);
        // Header plus 6 rows: 3 steps of two parameters.
        QCOMPARE(fileLines(QDir(c.folder()).filePath(kSamplesFile)).size(), 1 + 6);
    }

    // A client's window reading through the component at every Status text (its
    // handler lets events run) ends no read of the job: the file is the one the
    // job writes alone.
    void windowReadsLeaveTheFileWhole_data() { addEngineRows(); }
    void windowReadsLeaveTheFileWhole()
    {
        QFETCH(Engine, engine);
        OPEN_COMPONENT(c, engine);
        // 150 steps give 300 sample rows.
        QVERIFY(addSamples(c.library.db, 150) && addResults(c.library.db, QStringLiteral("L1"), {1, 2, 5, 9}));
        const QString samples = QDir(c.folder()).filePath(kSamplesFile);
        const QString results = QDir(c.folder()).filePath(QStringLiteral("L1__Results_20100307.csv"));
        // Success at index 4: three progress texts come first, one for each 100 rows.
        QCOMPARE(runSamples(c).kinds.value(4), StatusKind::Success);
        const QByteArray lone = fileBytes(samples);
        // 1 header line plus 300 rows, each ending in a line feed.
        QCOMPARE(lone.count('\n'), 1 + 300);
        // A RESULTS run without reads gives the file compared at the end.
        c.run(c.folder(), QStringLiteral("'L1'"), QStringLiteral("RESULTS"), false, false, false, 0, false, false,
              QStringLiteral("03/07/2010 12:00 am"), QStringLiteral("03/07/2010 11:59 pm"));
        const QByteArray loneResults = fileBytes(results);
        // Both files are removed so the runs below write them afresh.
        QVERIFY(QFile::remove(samples) && QFile::remove(results));

        // While window is in scope, the client's reads go on at each status text.
        const WindowReads window(c);
        const JobRecord record = runSamples(c);
        // Progress at 100, 200 and 300 rows, then the export text.
        QCOMPARE(record.texts.mid(1, 4), (QStringList{QStringLiteral("100 Timesteps Processed..."),
                                                       QStringLiteral("200 Timesteps Processed..."),
                                                       QStringLiteral("300 Timesteps Processed..."),
                                                       QStringLiteral("Sample Data exported.  Filename(s) = "
                                                                      "<location_ID> _Samples_<end date>.csv")}));
        // The window read at least four times during the job; the count is shown on failure.
        QVERIFY2(window.duringJob() >= 4, qPrintable(QString::number(window.duringJob())));
        // Bytes equal to the file written without reads.
        QCOMPARE(fileBytes(samples), lone);
        c.run(c.folder(), QStringLiteral("'L1'"), QStringLiteral("RESULTS"), false, false, false, 0, false, false,
              QStringLiteral("03/07/2010 12:00 am"), QStringLiteral("03/07/2010 11:59 pm"));
        // The results file matches its lone run as well.
        QCOMPARE(fileBytes(results), loneResults);
    }

    // A disk that fills while the file is written: the job reports the
    // system's text and leaves neither a cut file nor its temporary one.
    void fullDiskLeavesNoCutFile_data() { addEngineRows(); }
    void fullDiskLeavesNoCutFile()
    {
        QFETCH(Engine, engine);
        OPEN_COMPONENT(c, engine);
        // 300 sample rows, well past the limit below.
        QVERIFY(addSamples(c.library.db, 150));
        JobRecord record;
        {
            // Writes of more than 4096 bytes fail inside this block only.
            const WriteLimit disk(4096);
            record = runSamples(c);
        }
        // Index 4, the success slot of a whole run, is now a failure.
        QCOMPARE(record.kinds.value(4), StatusKind::Failure);
        // The text names the file and carries the system's reason.
        QVERIFY2(record.texts.value(4).startsWith(QStringLiteral("Could not write ")) && record.texts.value(4).contains(QStringLiteral(": File too large")), qPrintable(record.texts.value(4)));
        // The text ends by naming the location.
        QVERIFY2(record.texts.value(4).endsWith(QStringLiteral(" Location is: L1")), qPrintable(record.texts.value(4)));
        // Neither the samples file nor any file named after it is left.
        QCOMPARE(namesFor(c.folder(), kSamplesFile), QStringList());
        // DONE still follows the failure.
        QCOMPARE(record.texts.value(5), QStringLiteral("DONE"));
    }

    void settingsWithTheComponentsOwnRules_data() { addEngineRows(); }
    void settingsWithTheComponentsOwnRules()
    {
        QFETCH(Engine, engine);
        OPEN_COMPONENT(c, engine);
        // A value that is not a number.
        c.setSetting(QStringLiteral("ThresholdIncrement"), QStringLiteral("x"));
        // A fractional value for a buffer counted in whole steps.
        c.setSetting(QStringLiteral("AlarmBuffer"), QStringLiteral("7.5"));
        // Another value that is not a number.
        c.setSetting(QStringLiteral("EDSStart"), QStringLiteral("soon"));
        // ANALYSIS over the one day 03/07/2010.
        const JobRecord record = c.run(c.folder(), QStringLiteral("'L1'"), QStringLiteral("ANALYSIS"), false, false,
                                       false, 0, false, false, QStringLiteral("03/07/2010"), QStringLiteral("03/07/2010"));
        // One notice for all three bad values.
        QCOMPARE(record.notices, QStringList{QStringLiteral("Read Registry: Type mismatch")});
        // The increment, read as 0, is refused with its text, then DONE.
        QCOMPARE(record.texts, (QStringList{QStringLiteral("Threshold Increment must be greater than 0."),
                                            QStringLiteral("DONE")}));
        const QStringList report = fileLines(QDir(c.folder()).filePath(QStringLiteral("Analysis_20100307.csv")));
        QCOMPARE(report.value(4), QStringLiteral("Threshold Increment,0"));
        QCOMPARE(report.value(6), QStringLiteral("Alert Buffer,8"));
    }

    void analysisReport_data() { addEngineRows(); }
    void analysisReport()
    {
        QFETCH(Engine, engine);
        OPEN_COMPONENT(c, engine);
        // The same results as the alert test: alerting at steps 1, 2, 5 and 9.
        QVERIFY(addResults(c.library.db, QStringLiteral("L1"), {1, 2, 5, 9}));
        c.setSetting(QStringLiteral("AlarmBuffer"), QStringLiteral("2"));
        // An increment of 0.5 gives the report's thresholds 0, 0.5 and 1.
        c.setSetting(QStringLiteral("ThresholdIncrement"), QStringLiteral("0.5"));
        const JobRecord record = c.run(c.folder(), QStringLiteral("'L1'"), QStringLiteral("ANALYSIS"), false, false,
                                       false, 0, false, false, QStringLiteral("03/07/2010"), QStringLiteral("03/07/2010"));
        QCOMPARE(record.texts.value(record.texts.size() - 2),
                 QStringLiteral("Analysis Report exported.  Filename = Analysis_<end date>.csv"));
        const QStringList report = fileLines(QDir(c.folder()).filePath(QStringLiteral("Analysis_20100307.csv")));
        // One column per threshold.
        QCOMPARE(report.value(9), QStringLiteral("Threshold,0,0.5,1"));
        QCOMPARE(report.value(10), QStringLiteral("Number of Time Steps,10,10,10"));
        // At 0 every step counts, probability 0 included; at 0.5 and 1 only the four alerting
        // steps do.
        QCOMPARE(report.value(11), QStringLiteral("Number of False Positives,10,4,4"));
        // Lengths at 0.5: 2 (steps 1, 2), 1 (step 5), 1 (step 9).
        QCOMPARE(report.value(15), QStringLiteral("Number of Invalid Alerts,1,3,3"));
        // At 0 all ten steps make one alert of length 10; at 0.5 the longest is steps 1 and 2,
        // length 2.
        QCOMPARE(report.value(22), QStringLiteral("Maximum Invalid Alert Length,10,2,2"));
        // The highest probability among the ten steps.
        QCOMPARE(report.value(28), QStringLiteral("Maximum Detection Probability,1"));

        // Without a buffer every counting step is an alert of its own, none of length 0.
        c.setSetting(QStringLiteral("AlarmBuffer"), QStringLiteral("0"));
        // This run writes the same file name again.
        c.run(c.folder(), QStringLiteral("'L1'"), QStringLiteral("ANALYSIS"), false, false, false, 0, false, false,
              QStringLiteral("03/07/2010"), QStringLiteral("03/07/2010"));
        const QStringList unbuffered = fileLines(QDir(c.folder()).filePath(QStringLiteral("Analysis_20100307.csv")));
        // At 0 the ten steps are ten alerts; at 0.5 steps 1 and 2 no longer join, giving 4 alerts.
        QCOMPARE(unbuffered.value(15), QStringLiteral("Number of Invalid Alerts,10,4,4"));
        // Every alert is one step long.
        QCOMPARE(unbuffered.value(18), QStringLiteral("Minimum Invalid Alert Length,1,1,1"));
    }
};

// QTEST_MAIN builds the main function that runs every private slot of the class.
QTEST_MAIN(TestLocationJobs)
#include "test_location_jobs.moc"
