#include "batch_execution/batch_info.h"
#include "batch_execution/batch_tree.h"
#include "batch_execution/launch_manager.h"
#include "batch_execution/log_file.h"
#include "export_manager/delete_results.h"
#include "export_manager/result_tree.h"
#include "main_window/export_manager_page.h"
#include "main_window/launch_manager_page.h"
#include "platform/database_lock.h"
#include "platform/event_yield.h"
#include "platform/job_guard.h"
#include "support/batch_fixture.h"
#include "support/batch_rows.h"
#include "support/lock_holder.h"
#include "support/main_window_fixture.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <optional>
#include <utility>

using namespace vestra;
using namespace vestra::test;

namespace {

// A main window on a database with two batches: B1 (baseline run 1 and event
// run 2, run 1 archived) and B2 (runs 3 and 4, both archived), and a batch
// runner that records what it was asked.
struct LaunchFixture : MainWindowFixture {
    LaunchManagerPage* page = nullptr;
    LaunchManagerHandlers* handlers = nullptr;
    QTreeWidget* tree = nullptr;
    QList<BatchToSubmit> submitted;

    bool start(Engine engine)
    {
        if (!open(engine))
            return false;
        ctx.programFolder = dir->path();
        page = menu->launchManagerPage;
        ctx.systemStatus = page->SystemStatus;
        tree = page->TreeView1;
        handlers = page->findChild<LaunchManagerHandlers*>();
        const bool filled = insertBatchRow(db, "B1") && insertBaselineRun(db, "B1", "1") && insertEventRun(db, "B1", "2")
                            && archiveRun(db, "B1", "1") && insertBatchRow(db, "B2", QString())
                            && insertBaselineRun(db, "B2", "3") && insertEventRun(db, "B2", "4")
                            && archiveRun(db, "B2", "3") && archiveRun(db, "B2", "4");
        if (!filled)
            return false;
        menu->LoadTreeView1();
        // As after the window's load: the commands wait for a click on a node.
        for (QPushButton* b : {page->SubmitButton, page->AbortBatchButton, page->OpenBatchButton})
            b->setEnabled(false);
        return true;
    }

    // The runner's stand-in: `during` runs while "the batch executes".
    void runner(bool result, std::function<void()> during = {})
    {
        handlers->submitBatch = [this, result, during](const BatchToSubmit& batch) {
            submitted << batch;
            ctx.batchExecuting = true;
            if (during)
                during();
            ctx.batchExecuting = false;
            return result;
        };
    }

    QTreeWidgetItem* nodeOf(const QString& text)
    {
        const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    void click(QTreeWidgetItem* item)
    {
        tree->setCurrentItem(item);
        emit tree->itemClicked(item, 0);
    }
    void execute(const QString& nodeText)
    {
        QTreeWidgetItem* item = nodeOf(nodeText);
        QVERIFY2(item, qPrintable(nodeText));
        click(item);
        page->SubmitButton->click();
    }
    QString logPath(const QString& name) const { return BatchLogPath(ctx.programFolder, name); }
    QStringList logLines(const QString& batchId) const
    {
        QFile file(logPath(batchId));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    int archived(const QString& table, const QString& batchId)
    {
        return scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BATCH_ID = ?").arg(table), {batchId});
    }
};

// The export component's stand-in: its job runs a moment after Export, as the
// component's does, and then says DONE.
class DeletingComponent : public ExportComponent {
public:
    using Job = std::function<bool()>;
    explicit DeletingComponent(Job job) : m_job(std::move(job)) {}

    bool Export(ExportArguments&) override
    {
        QTimer::singleShot(10, &m_timerOwner, [this] {
            if (!m_job())
                Status(QStringLiteral("Run deletion failed"), StatusKind::Failure);
            Status(QStringLiteral("DONE"), StatusKind::Done);
        });
        return true;
    }

private:
    Job m_job;
    QObject m_timerOwner;
};

#define START(f, engine)                                                                                               \
    LaunchFixture f;                                                                                                   \
    QVERIFY2(f.start(engine), qPrintable(f.failure()))

} // namespace

class TestLaunchManager : public QObject {
    Q_OBJECT
private slots:
    void refusals_data();
    void refusals();
    void completedExecution();
    void failedExecution_data();
    void failedExecution();
    void duringExecution();
    void batchLogChoice_data();
    void batchLogChoice();
    void doubleClick_data();
    void doubleClick();
    void safeLogFileNames();
    void withTheBatchRunner();
    void refusedExecution_data();
    void refusedExecution();
    void unreadableBatch_data();
    void unreadableBatch();
    void lostAtTheLastRefresh();
    void deletionsLetTheBatchRunAgain_data();
    void deletionsLetTheBatchRunAgain();
    void staleMarkExecutes_data();
    void staleMarkExecutes();
    void treesShowWholeNames();
};

void TestLaunchManager::refusals_data()
{
    QTest::addColumn<QString>("node"); // empty: no node selected
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("title");
    const QString required = "Batch ID required.  Select a Batch.";
    QTest::newRow("root") << "List of Batches:" << required << "Submit Batch";
    QTest::newRow("no node") << "" << required << "Submit Batch";
    QTest::newRow("completed batch") << "B2 ==== Batch Completed ===="
                                     << "This Batch has already been submitted and has results posted for all Runs."
                                     << "Submit Batch";
    QTest::newRow("run node") << "2-EVENT" << "Select a Batch" << "Batch ID Required";
    QTest::newRow("archived run node") << "1-Baseline ==== Completed ====" << "Select a Batch" << "Batch ID Required";
    QTest::newRow("detail leaf") << "Pattern ID: PAT1" << "Select a Batch" << "Batch ID Required";
}

void TestLaunchManager::refusals()
{
    QFETCH(QString, node);
    QFETCH(QString, box);
    QFETCH(QString, title);
    START(f, Engine::SQLite);
    f.runner(true);
    f.page->SystemStatus->setText("left from before");
    if (node.isEmpty()) {
        f.tree->setCurrentItem(nullptr);
        f.handlers->SubmitButton_Click();
    } else {
        f.execute(node);
    }
    QCOMPARE(f.dialogs.messages(), QStringList{box});
    QCOMPARE(f.dialogs.entries()[0].title, title);
    QCOMPARE(f.dialogs.entries()[0].icon, Icon::Information);
    QVERIFY(f.submitted.isEmpty());
    // No log file named after a node's text, nor any other.
    QCOMPARE(QDir(f.ctx.programFolder).entryList({"Batch-*"}, QDir::Files), QStringList{});
    // A refusal once the batch is looked up stands red where "Submitting
    // Batch for Analysis..." stood.
    QCOMPARE(f.page->SystemStatus->text(), title == "Submit Batch" ? QString() : box);
    QCOMPARE(f.ctx.statusHold, title != "Submit Batch");
}

void TestLaunchManager::completedExecution()
{
    START(f, Engine::SQLite);
    f.ctx.abortFlag = true;
    bool switched = false;
    f.runner(true, [&] {
        switched = !f.page->SubmitButton->isEnabled() && f.page->AbortBatchButton->isEnabled()
                   && f.page->txtBatchID->text() == "B1" && !f.ctx.abortFlag && f.ctx.currentBatchId == "B1";
        QVERIFY(archiveRun(f.db, "B1", "2"));
    });
    f.execute("B1");

    QCOMPARE(f.submitted.size(), 1);
    const BatchToSubmit& b = f.submitted[0];
    QCOMPARE(b.batchId, QStringLiteral("B1"));
    QCOMPARE(b.locationId, QStringLiteral("L1"));
    QCOMPARE(b.configurationId, QStringLiteral("Setpoint Algorithm"));
    QCOMPARE(b.start, wallClockTime(QDate(2010, 3, 7), QTime(0, 0)));
    QCOMPARE(b.end, wallClockTime(QDate(2010, 3, 8), QTime(0, 0)));
    QCOMPARE(b.pollingRate, qint16(2));
    QVERIFY(switched);

    QCOMPARE(f.dialogs.messages(), QStringList{"Batch Processing Completed"});
    QCOMPARE(f.dialogs.entries()[0].title, QStringLiteral("Batch Submittal"));
    // The trees were rebuilt and the root selected; the status line cleared.
    QVERIFY(f.nodeOf("B1 ==== Batch Completed ===="));
    QCOMPARE(f.tree->currentItem(), f.tree->topLevelItem(0));
    QCOMPARE(f.page->SystemStatus->text(), QString());
    QVERIFY(f.page->SubmitButton->isEnabled());
    QVERIFY(!f.page->AbortBatchButton->isEnabled());

    const QStringList log = f.logLines("B1");
    QCOMPARE(log.size(), 6);
    QVERIFY(log[0].startsWith("Submitted: "));
    QCOMPARE(log.mid(1, 4), (QStringList{"Batch ID: B1", "Location ID: L1", "Start Date: 03/07/2010 12:00 am",
                                         "End Date: 03/08/2010 12:00 am"}));
    QVERIFY(log[5].startsWith("Completed: "));

    // A batch without a polling rate goes to the runner with 0.
    f.runner(true);
    f.dialogs.clear();
    f.execute("B1 ==== Batch Completed ====");
    QCOMPARE(f.submitted.size(), 1);
    QVERIFY(archiveRun(f.db, "B2", "3") && f.db.exec("DELETE FROM ANALYSIS_RESULTS_ARCHIVE WHERE RUN_ID = '4'"));
    f.menu->LoadTreeView1();
    f.execute("B2");
    QCOMPARE(f.submitted.size(), 2);
    QCOMPARE(f.submitted[1].pollingRate, qint16(0));
}

void TestLaunchManager::failedExecution_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("yes");
    for (Engine engine : engines()) {
        QTest::newRow(qPrintable(engineName(engine) + ": Yes deletes the batch's archive")) << engine << true;
        QTest::newRow(qPrintable(engineName(engine) + ": No keeps it")) << engine << false;
    }
}

void TestLaunchManager::failedExecution()
{
    QFETCH(Engine, engine);
    QFETCH(bool, yes);
    START(f, engine);
    f.runner(false, [&] { QVERIFY(archiveRun(f.db, "B1", "2")); });
    f.dialogs.answer(Answer::Ok);
    f.dialogs.answer(yes ? Answer::Yes : Answer::No);
    f.execute("B1");

    QCOMPARE(f.dialogs.messages(),
             (QStringList{"Batch Processing Aborted", "Delete all analysis results archived for this batch?"}));
    const auto& question = f.dialogs.entries()[1];
    QCOMPARE(question.title, QStringLiteral("Delete Archived Results?"));
    QCOMPARE(question.buttons, Buttons::YesNo);
    QCOMPARE(question.icon, Icon::None);
    // Earlier executions' results go too; other batches keep theirs.
    QCOMPARE(f.archived("ANALYSIS_RESULTS_ARCHIVE", "B1"), yes ? 0 : 2);
    QCOMPARE(f.archived("PARAMETER_TYPE_RESULTS_ARCHIVE", "B1"), yes ? 0 : 2);
    QCOMPARE(f.archived("ANALYSIS_RESULTS_ARCHIVE", "B2"), 2);
    QCOMPARE(f.archived("PARAMETER_TYPE_RESULTS_ARCHIVE", "B2"), 2);
    QVERIFY(f.page->SubmitButton->isEnabled());
    QVERIFY(!f.page->AbortBatchButton->isEnabled());
    // The log says that the execution was aborted before it says "Completed".
    const QStringList log = f.logLines("B1");
    QVERIFY2(log.size() >= 2 && log.at(log.size() - 2).startsWith("Aborted: ") && log.last().startsWith("Completed: "),
             qPrintable(log.join('|')));
}

void TestLaunchManager::duringExecution()
{
    START(f, Engine::SQLite);
    bool commandsStayedOff = false;
    bool abortStayed = false;
    f.runner(false, [&] {
        // Alt+E and the button while the batch executes start nothing.
        f.handlers->SubmitButton_Click();
        f.page->SubmitButton->click();
        // "&Open Batch Info" keeps its state through an execution; a click does not turn it on.
        f.page->OpenBatchButton->setEnabled(false);
        f.click(f.nodeOf("B1"));
        commandsStayedOff = !f.page->SubmitButton->isEnabled() && !f.page->OpenBatchButton->isEnabled();
        f.page->AbortBatchButton->click();
        f.click(f.nodeOf("2-EVENT"));
        abortStayed = f.ctx.abortFlag && !f.page->AbortBatchButton->isEnabled() && !f.page->SubmitButton->isEnabled()
                      && !f.page->OpenBatchButton->isEnabled();
    });
    f.dialogs.answer(Answer::Ok);
    f.dialogs.answer(Answer::No);
    f.execute("B1");
    QCOMPARE(f.submitted.size(), 1);
    QVERIFY(commandsStayedOff);
    QVERIFY(abortStayed);

    // Idle again: a click on any node enables both commands.
    f.page->OpenBatchButton->setEnabled(false);
    f.click(f.nodeOf("Pattern ID: PAT1"));
    QVERIFY(f.page->SubmitButton->isEnabled() && f.page->OpenBatchButton->isEnabled());

    // Abort pressed while nothing executes only sets the flag; the next execution clears it.
    f.handlers->AbortBatchButton_Click();
    QVERIFY(f.ctx.abortFlag);
}

void TestLaunchManager::batchLogChoice_data()
{
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QString>("folder"); // the folder chosen; empty: cancelled
    QTest::addColumn<bool>("logging");
    QTest::newRow("tick, folder chosen") << true << "/tmp/out" << true;
    QTest::newRow("tick, choice cancelled") << true << "" << false;
    QTest::newRow("untick") << false << "" << false;
}

void TestLaunchManager::batchLogChoice()
{
    QFETCH(bool, tick);
    QFETCH(QString, folder);
    QFETCH(bool, logging);
    START(f, Engine::SQLite);
    f.ctx.logResultsFlag = !tick;
    f.page->BatchLog->setChecked(!tick);
    if (!folder.isEmpty())
        f.dialogs.reply(folder);
    f.page->BatchLog->click();
    QCOMPARE(f.page->BatchLog->isChecked(), tick);
    QCOMPARE(f.ctx.logResultsFlag, logging);
    if (logging)
        QCOMPARE(f.ctx.logOutputFolder, folder);
    const int folderDialogs = tick ? 1 : 0;
    QCOMPARE(f.dialogs.entries().size(), folderDialogs);
    if (tick)
        QCOMPARE(f.dialogs.entries()[0].title, QStringLiteral("Select Output Folder"));
}

void TestLaunchManager::doubleClick_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("shown");
    QTest::newRow("completed batch: the bare id") << "B2 ==== Batch Completed ====" << "B2";
    QTest::newRow("batch") << "B1" << "B1";
    QTest::newRow("root") << "List of Batches:" << "before";
    QTest::newRow("run") << "2-EVENT" << "before";
    QTest::newRow("archived run") << "1-Baseline ==== Completed ====" << "before";
    QTest::newRow("leaf") << "Contaminant ID: CN" << "before";
}

void TestLaunchManager::doubleClick()
{
    QFETCH(QString, node);
    QFETCH(QString, shown);
    START(f, Engine::SQLite);
    f.page->txtBatchID->setText("before");
    QTreeWidgetItem* item = f.nodeOf(node);
    QVERIFY(item);
    f.tree->setCurrentItem(item);
    emit f.tree->itemDoubleClicked(item, 0);
    QCOMPARE(f.page->txtBatchID->text(), shown);
    QVERIFY(f.dialogs.entries().isEmpty());
}

void TestLaunchManager::safeLogFileNames()
{
    QCOMPARE(BatchLogPath("/p", "B1"), QStringLiteral("/p/Batch-B1.txt"));
    QCOMPARE(BatchLogPath("/p", "../x/y\\z:*"), QStringLiteral("/p/Batch-.._x_y_z__~77b1f47c.txt"));
    // Two batches whose ids differ only where the name cannot follow keep two logs.
    QCOMPARE(BatchLogPath("/p", "B_1"), QStringLiteral("/p/Batch-B_1.txt"));
    QCOMPARE(BatchLogPath("/p", "B/1"), QStringLiteral("/p/Batch-B_1~8120f1cd.txt"));
}

// The page drives the real runner: B1's archived baseline run is skipped, its
// event run is analysed by the setpoint method and archived.
void TestLaunchManager::withTheBatchRunner()
{
    START(f, Engine::SQLite);
    QVERIFY2(seedBatchLibrary(f.db), qPrintable(f.db.lastError().text));
    f.execute("B1");
    const QStringList boxes = f.dialogs.messages();
    QCOMPARE(boxes.size(), 3);
    QVERIFY(boxes[0].startsWith("started at "));
    QVERIFY(boxes[1].startsWith("finished at "));
    QCOMPARE(boxes[2], QStringLiteral("Batch Processing Completed"));
    QCOMPARE(f.page->txtRunID->text(), QStringLiteral("2"));
    QVERIFY(f.nodeOf("B1 ==== Batch Completed ===="));
    QVERIFY(f.page->SubmitButton->isEnabled());
    QVERIFY(!f.page->AbortBatchButton->isEnabled());
    QVERIFY(!f.ctx.batchExecuting);
}

void TestLaunchManager::refusedExecution_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("anotherProgram"); // else a job of this program holds the connection
    for (Engine engine : engines()) {
        QTest::newRow(qPrintable(engineName(engine) + ": another program executes")) << engine << true;
        QTest::newRow(qPrintable(engineName(engine) + ": this program's import runs")) << engine << false;
    }
}

// Another program executes from the same program folder, or a job of this
// program holds the connection: this execution is refused before it starts.
// One box says so and why, the status line keeps saying it; no "finished", no
// outcome, no offer to delete archived results; the running execution's
// batch log stays byte for byte as it was.
void TestLaunchManager::refusedExecution()
{
    QFETCH(Engine, engine);
    QFETCH(bool, anotherProgram);
    START(f, engine);
    QVERIFY2(seedBatchLibrary(f.db), qPrintable(f.db.lastError().text));
    const QByteArray running = "Submitted: 03/07/2010 9:00:00 AM\r\nBatch ID: B1\r\nRun ID: 1\r\n";
    {
        QFile log(f.logPath("B1"));
        QVERIFY(log.open(QIODevice::WriteOnly) && log.write(running) == running.size());
    }
    LockHolder holder;
    std::optional<JobGuard> import;
    QString reason;
    if (anotherProgram) {
        holder = holdLock(typedName(f.db), "execution");
        QVERIFY2(holder.held(), qPrintable(holder.line));
        reason = kExecutionRunningText;
    } else {
        import.emplace(f.db, "A baseline import");
        reason = jobRunningText("A baseline import");
    }

    const int archived = f.archived("ANALYSIS_RESULTS_ARCHIVE", "B1");
    if (anotherProgram) {
        f.execute("B1");
    } else {
        // Alt+E in the window events that the import lets through.
        bool pressed = false;
        setYieldHook([&] {
            if (!std::exchange(pressed, true))
                f.execute("B1");
        });
        yieldEvents();
        setYieldHook({});
    }
    const QStringList boxes = f.dialogs.messages();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].startsWith("Batch B1 was not executed.  " + reason), qPrintable(boxes[0]));
    QCOMPARE(f.dialogs.entries()[0].title, QStringLiteral("Submit Batch"));
    QCOMPARE(f.page->SystemStatus->text(), boxes[0]);
    QVERIFY(f.ctx.statusHold);
    QCOMPARE(f.archived("ANALYSIS_RESULTS_ARCHIVE", "B1"), archived);
    QFile log(f.logPath("B1"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll(), running);
    QVERIFY(f.page->SubmitButton->isEnabled());
    QVERIFY(!f.page->AbortBatchButton->isEnabled());
    QVERIFY(!f.ctx.batchExecuting);
    QCOMPARE(f.db.runningJob(), anotherProgram ? QString() : QStringLiteral("A baseline import"));
}

void TestLaunchManager::unreadableBatch_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("sessionEnded"); // else the batch's polling rate is no number
    for (Engine engine : engines())
        QTest::newRow(qPrintable(engineName(engine) + ": polling rate not a number")) << engine << false;
    QTest::newRow("postgresql: session ended") << Engine::PostgreSQL << true;
}

// The batch's row cannot be read: nothing executes and no log is written; the
// box says why, and so does the status line, in red, in place of "Submitting
// Batch for Analysis...".
void TestLaunchManager::unreadableBatch()
{
    QFETCH(Engine, engine);
    QFETCH(bool, sessionEnded);
    START(f, engine);
    f.runner(true);
    Database admin;
    if (sessionEnded) {
        QVERIFY2(openSecondConnection(admin, f.db), qPrintable(admin.lastError().text));
        QVERIFY(endSession(admin, scalar(f.db, "SELECT pg_backend_pid()")));
    } else {
        QVERIFY(f.db.exec("UPDATE ANALYSIS_BATCHES SET POLLING_RATE = 'x' WHERE BATCH_ID = 'B1'"));
    }
    f.execute("B1");
    const QStringList boxes = f.dialogs.messages();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(f.dialogs.entries()[0].title, QStringLiteral("Submit Batch"));
    if (sessionEnded)
        QVERIFY2(namesTheEnd(boxes[0]), qPrintable(boxes[0]));
    else
        QCOMPARE(boxes[0], QStringLiteral("Type mismatch"));
    // The status line shows a text's first line.
    const QString status = f.page->SystemStatus->text();
    QVERIFY2(!status.isEmpty() && boxes[0].startsWith(status), qPrintable(status));
    QVERIFY(f.ctx.statusHold);
    QVERIFY(f.submitted.isEmpty());
    QVERIFY(!QFile::exists(f.logPath("B1")));
    QVERIFY(f.page->SubmitButton->isEnabled());
}

// The server ends the session while the trees are rebuilt after the batch's
// last run: one box says so (the first tree's), not one per tree nor again
// for the rebuild after "Batch Processing Completed".
void TestLaunchManager::lostAtTheLastRefresh()
{
    START(f, Engine::PostgreSQL);
    QVERIFY2(seedBatchLibrary(f.db), qPrintable(f.db.lastError().text));
    Database admin;
    QVERIFY2(openSecondConnection(admin, f.db), qPrintable(admin.lastError().text));
    const int session = scalar(f.db, "SELECT pg_backend_pid()");
    bool ended = false;
    // LoadTreeView1 empties the tree and lets window events run before it reads.
    setYieldHook([&] {
        if (!ended && f.ctx.batchExecuting && f.tree->topLevelItemCount() == 0)
            ended = endSession(admin, session);
    });
    f.execute("B1");
    setYieldHook({});
    QVERIFY(ended);
    const QStringList boxes = f.dialogs.messages();
    QCOMPARE(boxes.size(), 4);
    QVERIFY(boxes[0].startsWith("started at "));
    QCOMPARE(f.dialogs.entries()[1].title, QStringLiteral("LoadTreeView1"));
    QVERIFY2(namesTheEnd(boxes[1]), qPrintable(boxes[1]));
    QVERIFY(boxes[2].startsWith("finished at "));
    QCOMPARE(boxes[3], QStringLiteral("Batch Processing Completed"));
    QVERIFY(f.logLines("B1").last().startsWith("Completed: "));
}

void TestLaunchManager::deletionsLetTheBatchRunAgain_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("deletion");
    for (Engine engine : engines())
        for (const char* deletion : {"Export Manager", "after a failed execution", "Batch Information"})
            QTest::newRow(qPrintable(engineName(engine) + ": " + deletion)) << engine << QString::fromLatin1(deletion);
}

// Results this program deletes leave both trees as an execution would: the
// batch loses its mark, its runs leave the Export Manager's tree, and
// "&Execute Batch" runs it at once.
void TestLaunchManager::deletionsLetTheBatchRunAgain()
{
    QFETCH(Engine, engine);
    QFETCH(QString, deletion);
    START(f, engine);
    QVERIFY2(seedBatchLibrary(f.db), qPrintable(f.db.lastError().text));
    QTreeWidget* results = f.menu->exportManagerPage->TreeView2;
    f.ctx.refreshBatchTrees();
    const auto theRunner = f.handlers->submitBatch;
    QString batch = "B2";
    if (deletion == "Export Manager") {
        for (const char* run : {"3-Baseline", "4-EVENT"})
            setTicked(results->findItems(run, Qt::MatchExactly | Qt::MatchRecursive).value(0), true);
        f.dialogs.answer(Answer::Yes);
        DeleteTickedResults(f.ctx, *results);
        QCOMPARE(f.dialogs.messages().last(), QStringLiteral("results deleted successfully"));
    } else if (deletion == "after a failed execution") {
        // Run 2 is archived and the trees rebuilt, as the runner does, before the execution fails.
        batch = "B1";
        f.runner(false, [&] {
            QVERIFY(archiveRun(f.db, "B1", "2"));
            f.ctx.refreshBatchTrees();
        });
        f.dialogs.answer(Answer::Ok);
        f.dialogs.answer(Answer::Yes);
        f.execute("B1");
        QCOMPARE(f.dialogs.messages().last(), QStringLiteral("Delete all analysis results archived for this batch?"));
        QCOMPARE(f.tree->currentItem(), f.tree->topLevelItem(0));
    } else {
        // The component deletes on a connection of its own, then says DONE.
        Database component;
        QVERIFY2(openSecondConnection(component, f.db), qPrintable(component.lastError().text));
        DeletingComponent::Job job = [&] {
            return component.exec("DELETE FROM ANALYSIS_RESULTS_ARCHIVE WHERE BATCH_ID = 'B2'")
                && component.exec("DELETE FROM PARAMETER_TYPE_RESULTS_ARCHIVE WHERE BATCH_ID = 'B2'");
        };
        f.handlers->exportComponent = [&](QString&) { return std::make_unique<DeletingComponent>(job); };
        f.tree->setCurrentItem(f.nodeOf("B2 ==== Batch Completed ===="));
        // What the window saw is checked once it is closed: a check that
        // failed inside it would leave it open.
        QString opened;
        bool jobEnded = false;
        bool treeRebuilt = false;
        onNextModal(f.page, [&](QDialog* dialog) {
            opened = dialog->metaObject()->className();
            if (auto* info = qobject_cast<BatchInfo*>(dialog)) {
                f.dialogs.answer(Answer::Yes);
                info->DeleteResults->click();
                jobEnded = QTest::qWaitFor([&] { return !info->jobPending(); }, 60000);
                treeRebuilt = jobEnded && QTest::qWaitFor([&] { return f.nodeOf("B2") != nullptr; }, 60000);
            }
            dialog->reject();
        });
        f.page->OpenBatchButton->setEnabled(true);
        f.page->OpenBatchButton->click();
        QCOMPARE(opened, QStringLiteral("vestra::BatchInfo"));
        QVERIFY2(jobEnded, "the deletion job did not end");
        QVERIFY2(treeRebuilt, "the tree was not rebuilt after the deletion");
    }
    QCOMPARE(f.archived("ANALYSIS_RESULTS_ARCHIVE", batch), 0);
    QVERIFY(f.nodeOf(batch));
    QVERIFY(!f.nodeOf(batch + kBatchCompletedMark));
    // The Export Manager's tree lists only batches with archived results.
    QVERIFY(results->findItems(batch, Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
    QVERIFY(!results->findItems(batch == "B1" ? "B2" : "B1", Qt::MatchExactly | Qt::MatchRecursive).isEmpty());

    f.handlers->submitBatch = theRunner;
    f.dialogs.clear();
    f.execute(batch);
    QCOMPARE(f.dialogs.messages().value(2), QStringLiteral("Batch Processing Completed"));
    QCOMPARE(scalar(f.db, "SELECT COUNT(DISTINCT RUN_ID) FROM ANALYSIS_RESULTS_ARCHIVE WHERE BATCH_ID = ?", {batch}),
             2);
    QVERIFY(f.nodeOf(batch + kBatchCompletedMark));
}

void TestLaunchManager::staleMarkExecutes_data()
{
    addEngineRows();
}

// Another program deleted one run's results after the tree was built: the
// tree still marks the batch completed, and "&Execute Batch" runs it.
void TestLaunchManager::staleMarkExecutes()
{
    QFETCH(Engine, engine);
    START(f, engine);
    QVERIFY2(seedBatchLibrary(f.db), qPrintable(f.db.lastError().text));
    Database other;
    QVERIFY2(openSecondConnection(other, f.db), qPrintable(other.lastError().text));
    QVERIFY(other.exec("DELETE FROM ANALYSIS_RESULTS_ARCHIVE WHERE RUN_ID = '4'"));
    QVERIFY(f.nodeOf("B2 ==== Batch Completed ===="));

    f.execute("B2 ==== Batch Completed ====");
    const QStringList boxes = f.dialogs.messages();
    QCOMPARE(boxes.size(), 3);
    QCOMPARE(boxes[2], QStringLiteral("Batch Processing Completed"));
    QCOMPARE(f.page->txtBatchID->text(), QStringLiteral("B2"));
    QCOMPARE(f.page->txtRunID->text(), QStringLiteral("4"));
    QCOMPARE(f.logLines("B2").value(1), QStringLiteral("Batch ID: B2"));
    QVERIFY(scalar(f.db, "SELECT COUNT(*) FROM ANALYSIS_RESULTS_ARCHIVE WHERE RUN_ID = '4'") > 0);
    QVERIFY(f.nodeOf("B2 ==== Batch Completed ===="));
}

// Both batch trees show a long run name whole and scroll sideways to it.
void TestLaunchManager::treesShowWholeNames()
{
    START(f, Engine::SQLite);
    const QString name = QStringLiteral("5-B1-Event Start 03/07/2010 06:00 am-Contaminant CN at 5-Event Profile PAT1");
    QVERIFY(insertRunRow(f.db, {"B1", "5", name, QDateTime(QDate(2010, 3, 7), QTime(6, 0)), "CN", "5", "PAT1"})
            && archiveRun(f.db, "B1", "5"));
    f.ctx.refreshBatchTrees();
    f.menu->show();
    for (QTreeWidget* tree : {f.tree, f.menu->exportManagerPage->TreeView2}) {
        f.menu->ScheduleTab->setCurrentWidget(tree->parentWidget());
        tree->setFixedWidth(200);
        tree->expandAll();
        QTreeWidgetItem* run = tree->findItems(name, Qt::MatchStartsWith | Qt::MatchRecursive).value(0);
        QVERIFY2(run, qPrintable(tree->objectName()));
        QTest::qWait(20);
        const QRect shown = tree->visualItemRect(run);
        QVERIFY2(shown.width() >= tree->fontMetrics().horizontalAdvance(run->text(0)), qPrintable(tree->objectName()));
        QVERIFY2(tree->horizontalScrollBar()->maximum() > 0, qPrintable(tree->objectName()));
    }
}

QTEST_MAIN(TestLaunchManager)
#include "test_launch_manager.moc"
