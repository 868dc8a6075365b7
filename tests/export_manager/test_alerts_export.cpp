/*
 * Tests the alerts CSV export. seedRun gives one batch a run whose archived steps alert or stay
 * quiet, and the tests tick runs in the tree before calling ExportAlerts directly or the
 * interactive ExportAlarmsCommand. Every file checked starts with a threshold or alert-status
 * line, the alert time window and the column header, followed by one row per alert. The command
 * tests queue their dialog replies in the order the command asks for them. Refusals, an export
 * with no results and a disk that fills up are covered too.
 */
#include "export_manager/alerts_export.h"
#include "export_manager/export_file.h"
#include "export_fixture.h"
#include "foundation/text_format.h"
#include "support/real_file_dialogs.h"
#include "support/write_limit.h"

#include <QDir>
#include <QTest>

using namespace vestra;
using namespace vestra::test;

namespace {

// A run's archived steps every 15 minutes from 03/07/2010 01:00 pm: 'A'
// alerting (indicator 1, probability 0.9), 'N' not (0, 0.1); the event labels
// '0', '1', 'x' for -1 and ' ' for none.
bool seedRun(Database& db, const QString& run, bool baseline, const QString& steps, const QString& labels)
{
    // The && chain stops seeding at the first failed insert, so a false return means some steps
    // are missing.
    bool ok = addRun(db, "B1", run, baseline);
    for (int i = 0; ok && i < steps.size(); ++i) {
        const bool alerting = steps[i] == QLatin1Char('A');
        const QChar l = labels[i];
        // For example, labels "x0  " give the event labels "-1", "0", none and none.
        const QString label = l == QLatin1Char('x') ? "-1" : l == QLatin1Char(' ') ? QString() : QString(l);
        // Steps are i * 900 seconds apart, so step 4 lands at 02:00 pm.
        ok = archive(db, "B1", run,
                     {at(7, 13).addSecs(i * 900), alerting ? "1" : "0", alerting ? 0.9 : 0.1, {}, label, {}});
    }
    return ok;
}

QString step(int i, bool twelveHour = true)
{
    return formatDate(at(7, 13).addSecs(i * 900), twelveHour ? DateMask::DateTimeAmPm : DateMask::DateTime24);
}

// The third line of every export, after the threshold line and the time-window line.
const QString kHead3 = QStringLiteral("RUN_ID,ALERT_START,ALERT_END,ALERT_COMMENT");
// The comment expected for an alert in an event run, appended after the end time.
const QString kSimulated = QStringLiteral("True Positive,Simulated Event Detected");

} // namespace

class TestAlertsExport : public QObject {
    Q_OBJECT

private slots:
    void alerts_data()
    {
        QTest::addColumn<int>("buffer");
        QTest::addColumn<bool>("baseline");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("labels");
        QTest::addColumn<QStringList>("alerts");
        const QString baselineTp = "True Positive, Baseline Event Detected";
        // The buffer is 5 and steps 2 to 6 are 5 quiet steps, which is not more than the buffer,
        // so steps 0 and 7 fall in one alert. Step 0 carries label 1, which gives a baseline true
        // positive.
        QTest::newRow("five quiet steps stay inside one alert")
            << 5 << true << "AANNNNNAN" << "110000000" << QStringList{"1," + step(0) + "," + step(7) + "," + baselineTp};
        // Here 6 quiet steps exceed the buffer of 5, so the run gives two alerts. The first is
        // labelled 0 (False Positive) and the second is labelled 1.
        QTest::newRow("six quiet steps split it")
            << 5 << true << "ANNNNNNA" << "00000001"
            << QStringList{"1," + step(0) + "," + step(0) + ",False Positive",
                           "1," + step(7) + "," + step(7) + "," + baselineTp};
        // With buffer 0, one quiet step closes the alert. Step 0's label -1 gives the bad-data
        // comment, and step 2 has no label, which gives False Positive.
        QTest::newRow("buffer 0 ends an alert at once")
            << 0 << true << "ANAA" << "x0  "
            << QStringList{"1," + step(0) + "," + step(0) + ",Bad Data Quality During Alert Period",
                           "1," + step(2) + "," + step(3) + ",False Positive"};
        // The alert opens at step 1, labelled 0, so it reads False Positive even though steps 2
        // and 3 carry label 1.
        QTest::newRow("the first step's label names the alert")
            << 5 << true << "NAAA" << "0011" << QStringList{"1," + step(1) + "," + step(3) + ",False Positive"};
        // The event covers steps 2 and 3, and the row starts at step 2 although the run alerted
        // from step 0. Two quiet steps exceed buffer 1, so steps 6 and 7 give no row.
        QTest::newRow("event run: no alert begun before the event")
            << 1 << false << "AAAANNAA" << "00110000"
            << QStringList{"1," + step(2) + "," + step(3) + "," + kSimulated};
        // The single quiet step 4 is within buffer 1, so alerting at steps 5 and 6 stretches the
        // row to step 6.
        QTest::newRow("event run: alerting after the event extends it")
            << 1 << false << "NAAANAANNN" << "0110000000"
            << QStringList{"1," + step(1) + "," + step(6) + "," + kSimulated};
        // The event steps 2 and 3 are quiet, and alerting outside the event gives no row at all.
        QTest::newRow("event run alerting only outside the event") << 5 << false << "AANNAA" << "001100"
                                                                   << QStringList();
        // The alert is still open at the last step, so it closes there at step 2.
        QTest::newRow("event run open at the last row") << 5 << false << "NAA" << "011"
                                                        << QStringList{"1," + step(1) + "," + step(2) + "," + kSimulated};
    }
    void alerts()
    {
        QFETCH(int, buffer);
        QFETCH(bool, baseline);
        QFETCH(QString, steps);
        QFETCH(QString, labels);
        QFETCH(QStringList, alerts);
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QVERIFY(addBatch(lib.db, "B1") && seedRun(lib.db, "1", baseline, steps, labels));
        // The buffer is set after seeding and before the export, and it reappears in the file as
        // "Alert Time Window=".
        lib.ctx.settings.AlarmBuffer = qint16(buffer);
        QTreeWidget tree;
        LoadTreeView2(lib.ctx, tree);
        // Top level, then batch, then run: this is the run node.
        setTicked(tree.topLevelItem(0)->child(0)->child(0), true);
        ExportProgress progress;
        const QString path = lib.dir->filePath("alerts.csv");
        // Alerting steps have indicator 1 and probability 0.9, and quiet steps have 0 and 0.1, so
        // a 0.5 threshold and the alert status pick the same steps. Only the first line of the
        // file differs.
        for (const double threshold : {0.5, kAlertStatusThreshold}) {
            // The export clears every tick (checked below), so the run is ticked again before each
            // pass.
            setTicked(tree.topLevelItem(0)->child(0)->child(0), true);
            QVERIFY(ExportAlerts(lib.ctx, progress, tree, path, threshold, true));
            QCOMPARE(fileBytes(path), crlfLines(QStringList{threshold == 0.5 ? "Threshold=0.5" : "Analysis by Alert Status",
                                                            "Alert Time Window=" + QString::number(buffer), kHead3}
                                                + alerts));
            QCOMPARE(tickedTexts(tree), QStringList());
        }
        QCOMPARE(lib.dialogs.messages(), QStringList());
    }

    // The real file dialog takes the name of a file that does not exist yet.
    void commandTakesANewFileName()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QVERIFY(addBatch(lib.db, "B1") && seedRun(lib.db, "2", false, "AA", "11"));
        test::RealFileDialogs real;
        test::SharedContext shared(lib.ctx, real, lib.dir->filePath("real.ini"));
        QTreeWidget tree;
        LoadTreeView2(shared.ctx, tree);
        setTicked(findNode(tree, eventRun("2")), true);
        const QString path = lib.dir->filePath("alerts.csv");
        // The file must not exist yet, so the dialog has to accept a new name.
        QVERIFY(!QFile::exists(path));
        test::FileDialogAnswer answer;
        test::answerNextFileDialog(this, path, false, answer);
        // The No answers queue behind the file dialog: alert status, then 24-hour times.
        real.answer(Answer::No); // alert status
        real.answer(Answer::No); // 24-hour times
        ExportProgress progress;
        ExportAlarmsCommand(shared.ctx, progress, tree);
        QVERIFY(answer.seen && !answer.refused);
        QCOMPARE(answer.boxes, QStringList());
        QCOMPARE(real.entries().first().kind, RecordingDialogs::Kind::SaveFile);
        QCOMPARE(real.messages().last(), QStringLiteral("Alert data exported!"));
        // 24-hour times follow from the second No answer.
        QCOMPARE(fileBytes(path), crlfLines({"Analysis by Alert Status", "Alert Time Window=5", kHead3,
                                             "2," + step(0, false) + "," + step(1, false) + "," + kSimulated}));
    }

    void commandAsksAndWrites_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("typedMinusOne");
        for (Engine engine : engines()) {
            QTest::addRow("No %s", qPrintable(engineName(engine))) << engine << false;
            QTest::addRow("typed -1 %s", qPrintable(engineName(engine))) << engine << true;
        }
    }
    void commandAsksAndWrites()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, typedMinusOne);
        OPEN_BATCH_LIBRARY(lib, engine);
        // Baseline run 1 alerts only at step 1 with label 0. Event run 2 alerts at both steps,
        // inside its event.
        QVERIFY(addBatch(lib.db, "B1") && seedRun(lib.db, "1", true, "NA", "00") && seedRun(lib.db, "2", false, "AA", "11"));
        QTreeWidget tree;
        LoadTreeView2(lib.ctx, tree);
        // Root, batch and both runs are ticked, and the rows come out in run order.
        setTicked(tree.topLevelItem(0), true);
        setTicked(findNode(tree, "B1"), true);
        setTicked(findNode(tree, "1-Baseline"), true);
        setTicked(findNode(tree, eventRun("2")), true);
        const QString path = lib.dir->filePath("alerts.csv");
        lib.dialogs.reply(path);
        // Typing -1 as the threshold gives the same header and rows as choosing alert status.
        if (typedMinusOne) {
            lib.dialogs.answer(Answer::Yes);
            lib.dialogs.reply("-1");
        } else {
            lib.dialogs.answer(Answer::No);
        }
        lib.dialogs.answer(Answer::No); // 24-hour times
        ExportProgress progress;
        ExportAlarmsCommand(lib.ctx, progress, tree);
        QCOMPARE(lib.dialogs.messages().last(), QStringLiteral("Alert data exported!"));
        QCOMPARE(fileBytes(path), crlfLines({"Analysis by Alert Status", "Alert Time Window=5", kHead3,
                                             "1," + step(1, false) + "," + step(1, false) + ",False Positive",
                                             "2," + step(0, false) + "," + step(1, false) + "," + kSimulated}));
        QCOMPARE(step(1, false), QStringLiteral("03/07/2010 13:15"));
        QCOMPARE(step(1), QStringLiteral("03/07/2010 01:15 pm"));
        QCOMPARE(tickedTexts(tree), QStringList());
    }

    void commandRefusals_data()
    {
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("threshold"); // empty: the file dialog is cancelled
        QTest::addColumn<QStringList>("messages");
        // When nothing is ticked the command stops before any dialog, so the queued threshold is
        // never read.
        QTest::newRow("nothing ticked") << false << "0" << QStringList{"No Runs selected!"};
        QTest::newRow("file dialog cancelled") << true << "" << QStringList();
        QTest::newRow("threshold not a number")
            << true << "abc"
            << QStringList{"Enter Threshold to determine alert? (NO = use Alert Status)?:",
                           "Numeric value required for Threshold!"};
    }
    void commandRefusals()
    {
        QFETCH(bool, tick);
        QFETCH(QString, threshold);
        QFETCH(QStringList, messages);
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QVERIFY(addBatch(lib.db, "B1") && seedRun(lib.db, "1", true, "A", "0"));
        QTreeWidget tree;
        LoadTreeView2(lib.ctx, tree);
        if (tick)
            setTicked(findNode(tree, "1-Baseline"), true);
        const QString path = lib.dir->filePath("alerts.csv");
        // No reply is queued when the threshold is empty, so the file dialog returns nothing and
        // counts as cancelled.
        if (!threshold.isEmpty()) {
            lib.dialogs.reply(path);
            lib.dialogs.answer(Answer::Yes);
            lib.dialogs.reply(threshold);
        }
        ExportProgress progress;
        ExportAlarmsCommand(lib.ctx, progress, tree);
        QCOMPARE(lib.dialogs.messages(), messages);
        // No refusal leaves a file behind.
        QVERIFY(!QFile::exists(path));
    }

    void noResultsFound()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QVERIFY(addBatch(lib.db, "B1") && seedRun(lib.db, "1", true, "A", "0"));
        QTreeWidget tree;
        LoadTreeView2(lib.ctx, tree);
        // Ticking a batch from code does not tick its runs, so no run is exported.
        setTicked(findNode(tree, "B1"), true);
        const QString path = lib.dir->filePath("alerts.csv");
        ExportProgress progress;
        // The export reports failure, but the three header lines are still written, with the
        // threshold passed in.
        QVERIFY(!ExportAlerts(lib.ctx, progress, tree, path, 0.25, false));
        QCOMPARE(lib.dialogs.messages(), QStringList{"No results found!"});
        QCOMPARE(fileBytes(path), crlfLines({"Threshold=0.25", "Alert Time Window=5", kHead3}));
    }

    // A disk that fills up under the alerts file: the box names the file and
    // gives the system's text; no part of the file is left.
    void fullDiskLeavesNoFile()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        // Thirteen alternating steps, enough rows to pass the write limit.
        QVERIFY(addBatch(lib.db, "B1") && seedRun(lib.db, "1", true, "ANANANANANANA", "0000000000000"));
        QTreeWidget tree;
        LoadTreeView2(lib.ctx, tree);
        setTicked(findNode(tree, "1-Baseline"), true);
        const QString folder = lib.dir->filePath("out");
        // A folder of its own, so the final listing sees only what the export left, hidden files
        // included.
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + "/alerts.csv";
        ExportProgress progress;
        bool written = true;
        {
            // The limit applies only inside this block, so later file checks run without it.
            const WriteLimit limit(100);
            QVERIFY(limit.isSet());
            written = ExportAlerts(lib.ctx, progress, tree, path, -1, true);
        }
        QVERIFY(!written);
        // The box names the path and carries the system's own error text.
        QCOMPARE(lib.dialogs.messages(), QStringList{"Could not write " + path + ": File too large"});
        QCOMPARE(lib.dialogs.entries().first().title, QStringLiteral("Alerts Export"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

QTEST_MAIN(TestAlertsExport)
#include "test_alerts_export.moc"
