/*
 * Checks the two report commands, ExportAnalysisButton_Click and Command12_Click, and also
 * reportRunLists and PageReportProgress. ReportFixture gives a database, dialogs that play back
 * queued answers and a reply path, a progress recorder and the output file. Each test seeds runs
 * with twoRuns, builds a ticked tree with tree(), queues answers, runs a command and then compares
 * the messages shown, the dialog titles and the number of lines written. Every command path must
 * leave the progress hidden.
 */
#include "export_manager/report_commands.h"
#include "export_manager/result_tree.h"
#include "main_window/export_manager_page.h"
#include "performance_analysis/report_fixture.h"
#include "platform/event_yield.h"
#include "support/main_window_fixture.h"
#include "support/real_file_dialogs.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace vestra;
using test::ReportFixture;

namespace {

const QDateTime kDay(QDate(2010, 3, 7), QTime(0, 0));
const QString kTrigger = QStringLiteral("Include Trigger Accuracy Metric?");
const QString kBasic = QStringLiteral("Basic summary Report?");
// The question asked when ThresholdMaximum is not a multiple of the threshold increment.
const QString kThreshold = QStringLiteral(
    "Threshold maximum is not multiple of threshold increment, would you like to continue with the current setting?");
const QString kNoBaseline =
    QStringLiteral("Baseline data results for this batch are missing or the baseline run was not chosen.");

// Batch B1 with baseline run 1 ("1-Baseline") and event run 2 ("2-event").
bool twoRuns(ReportFixture& fx)
{
    // Batch B1 is archived for baseline run 1 and event run 2 on the same day, with the same step
    // pattern.
    return fx.batch(QStringLiteral("B1"), QStringLiteral("15")) && fx.run(QStringLiteral("B1"), QStringLiteral("1"))
        && fx.run(QStringLiteral("B1"), QStringLiteral("2"), kDay, QStringLiteral("PAT"))
        && fx.archive(QStringLiteral("B1"), QStringLiteral("1"), kDay, 15, test::steps("N0 A0 N0"))
        && fx.archive(QStringLiteral("B1"), QStringLiteral("2"), kDay, 15, test::steps("N0 A0 N0"));
}

// The result tree of the database with the nodes of these texts ticked.
std::unique_ptr<QTreeWidget> tree(ReportFixture& fx, const QStringList& ticked)
{
    // Returned as unique_ptr so that callers can pass *tree(...) inline; the temporary lives to
    // the end of the full expression.
    auto t = std::make_unique<QTreeWidget>();
    LoadTreeView2(fx.ctx, *t);
    for (QTreeWidgetItem* node : treeNodes(*t))
        setTicked(node, ticked.contains(node->text(0)));
    return t;
}

} // namespace

class TestReportCommands : public QObject {
    Q_OBJECT

private slots:
    void runLists_data() { test::addEngineRows(); }
    void runLists()
    {
        QFETCH(Engine, engine);
        OPEN_REPORT_FIXTURE(fx, engine);
        // Run 3 is described as "3-BASELINE" in upper case and must still count as a baseline.
        QVERIFY(twoRuns(fx) && fx.run("B1", "3") && fx.archive("B1", "3", kDay, 15, test::steps("N0"))
                && fx.db.exec("UPDATE ANALYSIS_RUNS SET RUN_DESCRIPTION='3-BASELINE' WHERE RUN_ID='3'"));
        ReportRunLists lists;
        const auto t = tree(fx, {"2-event", "B1", "3-BASELINE", "1-Baseline"});
        QVERIFY(reportRunLists(fx.db, *t, lists));
        // The baselines come out as 1 then 3 although the ticked list names 3 first, and the
        // ticked batch appears in neither list.
        QCOMPARE(lists.baseline, (QStringList{"1", "3"}));
        QCOMPARE(lists.simulated, QStringList{"2"});
    }

    void analysisCommand_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("lines"); // of the file; 0: none written
        const QString done = QStringLiteral("Data for analysis has been exported.");
        for (Engine e : test::engines()) {
            const QString n = test::engineName(e) + QLatin1Char(':');
            // With no baseline ticked the command stops with kNoBaseline and writes no file.
            QTest::newRow(qPrintable(n + "nothing ticked")) << e << QStringList() << 1.0 << QList<Answer>()
                                                            << QStringList{kNoBaseline} << 0;
            QTest::newRow(qPrintable(n + "only an event run")) << e << QStringList{"2-event"} << 1.0 << QList<Answer>()
                                                               << QStringList{kNoBaseline} << 0;
            // A maximum of 1 asks no threshold question; both later questions are answered Yes and
            // the report has 48 lines.
            QTest::newRow(qPrintable(n + "maximum 1: no threshold question"))
                << e << QStringList{"1-Baseline"} << 1.0 << QList<Answer>{Answer::Yes, Answer::Yes}
                << QStringList{kTrigger, kBasic, "<export Complete>", done} << 48;
            // A maximum of 0.7 asks the threshold question, and No stops before any other
            // question.
            QTest::newRow(qPrintable(n + "maximum 0.7: No stops"))
                << e << QStringList{"1-Baseline"} << 0.7 << QList<Answer>{Answer::No} << QStringList{kThreshold} << 0;
            // Yes to the threshold question, No to trigger accuracy and Cancel to the basic
            // summary gives the full layout of 131 lines, with the event run also ticked.
            QTest::newRow(qPrintable(n + "Cancel to the summary: full layout"))
                << e << QStringList{"1-Baseline", "2-event"} << 0.7
                << QList<Answer>{Answer::Yes, Answer::No, Answer::Cancel}
                << QStringList{kThreshold, kTrigger, kBasic, "<export Complete>", done} << 131;
            // Cancel on the trigger question still leads to the basic question, yet nothing is
            // written.
            QTest::newRow(qPrintable(n + "Cancel to trigger accuracy: nothing"))
                << e << QStringList{"1-Baseline"} << 1.0 << QList<Answer>{Answer::Cancel, Answer::Yes}
                << QStringList{kTrigger, kBasic} << 0;
        }
    }
    void analysisCommand()
    {
        QFETCH(Engine, engine);
        QFETCH(QStringList, ticked);
        QFETCH(double, maximum);
        QFETCH(QList<Answer>, answers);
        QFETCH(QStringList, messages);
        QFETCH(int, lines);
        OPEN_REPORT_FIXTURE(fx, engine);
        QVERIFY(twoRuns(fx));
        fx.ctx.settings.ThresholdMaximum = maximum;
        // In the rows that write a file, the export completes although the flag starts true.
        fx.ctx.cancelFlag = true; // from an earlier Cancel Export: cleared before the report
        for (Answer a : answers)
            fx.dialogs.answer(a);
        // The save path the file dialog hands back.
        fx.dialogs.reply(fx.path);
        ExportAnalysisButton_Click(fx.ctx, fx.progress, *tree(fx, ticked));
        QStringList shown = fx.dialogs.messages();
        // The completion message begins with "export Complete on "; it is replaced by a fixed
        // token so the rows can list it.
        for (QString& text : shown)
            if (text.startsWith(QLatin1String("export Complete on ")))
                text = QStringLiteral("<export Complete>");
        QCOMPARE(shown, messages);
        QCOMPARE(fx.lines().size(), lines);
        QVERIFY(!fx.progress.shown());
    }

    // Both reports take a new file name through the real file dialog.
    void reportsTakeANewFileName_data()
    {
        QTest::addColumn<bool>("setpoint");
        QTest::newRow("Export Analysis Data") << false;
        QTest::newRow("Export Setpoint Sensitivity") << true;
    }
    void reportsTakeANewFileName()
    {
        QFETCH(bool, setpoint);
        OPEN_REPORT_FIXTURE(fx, Engine::SQLite);
        QVERIFY(twoRuns(fx));
        // Real file dialogs, sharing the context and a settings file kept in the test directory.
        test::RealFileDialogs real;
        test::SharedContext shared(fx.ctx, real, fx.dir->filePath(QStringLiteral("real.ini")));
        // No file exists at the path yet, so the dialog must accept a new file name.
        QVERIFY(!QFile::exists(fx.path));
        test::FileDialogAnswer answer;
        test::answerNextFileDialog(this, fx.path, false, answer);
        const auto t = tree(fx, {"1-Baseline", "2-event"});
        if (setpoint) {
            // Yes to the setpoint question selects HIGH.
            real.answer(Answer::Yes); // a HIGH setpoint
            Command12_Click(shared.ctx, fx.progress, *t);
        } else {
            // One Yes each for the trigger accuracy and basic summary questions.
            real.answer(Answer::Yes);
            real.answer(Answer::Yes);
            ExportAnalysisButton_Click(shared.ctx, fx.progress, *t);
        }
        // The file dialog was shown and not refused.
        QVERIFY(answer.seen && !answer.refused);
        QCOMPARE(real.messages().last(), setpoint ? QStringLiteral("Data for setpoint sensitivity has been exported.")
                                                  : QStringLiteral("Data for analysis has been exported."));
        QVERIFY(!fx.lines().isEmpty());
    }

    void cancelExport_data() { test::addEngineRows(); }
    void cancelExport()
    {
        QFETCH(Engine, engine);
        OPEN_REPORT_FIXTURE(fx, engine);
        QVERIFY(twoRuns(fx));
        // The old file holds "old\r\n"; after the cancel it must be byte for byte unchanged.
        QVERIFY(fx.putOldFile());
        // The hook sets the cancel flag whenever the export yields; the earlier hook is restored
        // after the call.
        const YieldHook previous = setYieldHook([&] { fx.ctx.cancelFlag = true; });
        fx.dialogs.reply(fx.path);
        ExportAnalysisButton_Click(fx.ctx, fx.progress, *tree(fx, {"1-Baseline"}));
        setYieldHook(previous);
        QCOMPARE(fx.dialogs.messages(), (QStringList{kTrigger, kBasic, "Export Canceled!"}));
        QCOMPARE(fx.dialogs.entries().last().title, QStringLiteral("Export Analysis"));
        QCOMPARE(fx.fileBytes(), QByteArray("old\r\n"));
    }

    void failures_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        for (Engine e : test::engines()) {
            const QString n = test::engineName(e) + QLatin1Char(':');
            // An increment of 0 is reported as "Division by zero" under the title "Analysis
            // Reporting".
            QTest::newRow(qPrintable(n + "increment 0")) << e << "increment" << "Division by zero"
                                                         << "Analysis Reporting";
            // No reply is queued, so the file dialog returns no path and the export ends with
            // "Errors During Export!".
            QTest::newRow(qPrintable(n + "report dialog cancelled")) << e << "no file" << "Errors During Export!"
                                                                     << "Export Analysis";
            QTest::newRow(qPrintable(n + "setpoint dialog cancelled")) << e << "setpoint" << "Errors During Export!"
                                                                       << "Export Setpoint Sensitivity";
        }
    }
    void failures()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, failure);
        QFETCH(QString, message);
        QFETCH(QString, title);
        OPEN_REPORT_FIXTURE(fx, engine);
        QVERIFY(twoRuns(fx));
        if (failure == "increment")
            fx.ctx.settings.ThresholdIncrement = 0;
        if (failure == "setpoint")
            Command12_Click(fx.ctx, fx.progress, *tree(fx, {"1-Baseline"}));
        else
            ExportAnalysisButton_Click(fx.ctx, fx.progress, *tree(fx, {"1-Baseline"}));
        QCOMPARE(fx.dialogs.messages().last(), message);
        QCOMPARE(fx.dialogs.entries().last().title, title);
        QVERIFY(!fx.progress.shown());
    }

    void pageButtons()
    {
        test::MainWindowFixture fx;
        QVERIFY2(fx.open(Engine::SQLite), qPrintable(fx.failure()));
        ExportManagerPage& page = *fx.menu->exportManagerPage;
        QCOMPARE(page.ExportAnalysisButton->text(), QStringLiteral("&Export Analysis Data"));
        QCOMPARE(page.Command12->text(), QStringLiteral("Export &Setpoint Sensitivity"));
        page.ExportAnalysisButton->click();
        page.Command12->click();
        // Nothing is ticked in the fixture's tree, so both buttons stop at the baseline check.
        QCOMPARE(fx.dialogs.messages(), (QStringList{kNoBaseline, kNoBaseline}));
        page.CancelExportButton->click();
        QVERIFY(fx.ctx.cancelFlag);
    }

    void pageProgress()
    {
        QProgressBar bar;
        QPushButton cancel;
        cancel.setVisible(false);
        cancel.setEnabled(false);
        // The progress drives a bar and a cancel button that start hidden and disabled.
        PageReportProgress progress(&bar, &cancel);
        progress.setMinimum(0);
        progress.setValue(0);
        progress.setMaximum(2);
        progress.show();
        // show() shows the bar and shows and enables the cancel button.
        QVERIFY(cancel.isEnabled() && !cancel.isHidden() && !bar.isHidden());
        // Three steps against a maximum of 2 leave the bar at 2.
        for (int i = 0; i < 3; ++i)
            progress.step();
        QCOMPARE(bar.value(), 2);
        progress.hide();
        QVERIFY(cancel.isHidden() && bar.isHidden());
    }

    void setpointCommand_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("type");
        for (Engine e : test::engines()) {
            const QString n = test::engineName(e) + QLatin1Char(':');
            // Yes gives HIGH; No and Cancel both give LOW.
            QTest::newRow(qPrintable(n + "Yes: HIGH")) << e << Answer::Yes << "High to detect increase in parameter value";
            QTest::newRow(qPrintable(n + "No: LOW")) << e << Answer::No << "Low to detect decrease in parameter value";
            QTest::newRow(qPrintable(n + "Cancel: LOW")) << e << Answer::Cancel
                                                         << "Low to detect decrease in parameter value";
        }
    }
    void setpointCommand()
    {
        QFETCH(Engine, engine);
        QFETCH(Answer, answer);
        QFETCH(QString, type);
        OPEN_REPORT_FIXTURE(fx, engine);
        QVERIFY(twoRuns(fx));
        fx.dialogs.answer(answer);
        fx.dialogs.reply(fx.path);
        Command12_Click(fx.ctx, fx.progress, *tree(fx, {"1-Baseline"}));
        QCOMPARE(fx.dialogs.messages().last(), QStringLiteral("Data for setpoint sensitivity has been exported."));
        // The setpoint report has 32 lines, and index 3 holds the setpoint type.
        QCOMPARE(fx.lines().size(), 32);
        QCOMPARE(fx.lines()[3], QStringLiteral("Setpoint Type,") + type);
        // The HIGH/LOW question is the first dialog and is titled "Setpoint Value".
        QCOMPARE(fx.dialogs.entries().first().title, QStringLiteral("Setpoint Value"));
    }
};

QTEST_MAIN(TestReportCommands)
#include "test_report_commands.moc"
