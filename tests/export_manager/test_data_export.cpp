/*
 * Tests the run-data export and its ExportQueryCommand on an ExportManagerPage. seed builds one
 * batch with a baseline run and two event runs. CountedPostings wraps the real baseline posting
 * and replaces the event simulation with a counter that can fail for one chosen run. Each test
 * checks which Run_<id> CSV files appear, which ticks survive and how many postings ran. The
 * command tests script the three questions in order and check refusals: a batch executing, a zero
 * polling rate, another process holding the execution lock, and a connection attempt made while
 * the export yields.
 */
#include "batch_execution/baseline_posting.h"
#include "export_manager/data_export.h"
#include "export_manager/export_file.h"
#include "export_fixture.h"
#include "foundation/oracle_connect.h"
#include "platform/database_lock.h"
#include "platform/event_yield.h"
#include "platform/job_guard.h"
#include "support/lock_holder.h"
#include "support/window_statements.h"

#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace vestra;
using namespace vestra::test;

namespace {

// B1 (polling 60) with the baseline run 98 and the event runs 99 and 100, each
// with results archived at 06:00 and 07:00 am; MIN(Run_ID) of the batch is "100".
bool seed(Database& db, const QString& pollingRate = QStringLiteral("60"))
{
    // The polling rate is a parameter so the command tests can seed "0".
    bool ok = addBatch(db, "B1", "L1", "CFG1", pollingRate) && addRun(db, "B1", "98", true)
        && addRun(db, "B1", "99", false) && addRun(db, "B1", "100", false);
    // Each run gets two archived rows, at 06:00 and 07:00 am.
    for (const char* run : {"98", "99", "100"})
        for (int hour : {6, 7})
            ok = ok && archive(db, "B1", run, {at(7, hour), "0", 0.1, {}, "0", {}});
    return ok;
}

// The real postings, counted; the event simulation only counted (and failed
// for `failingRun`).
struct CountedPostings {
    // Calls made to the real baseline posting.
    int baselines = 0;
    // Calls made to the simulated event posting.
    int events = 0;
    // The event run whose simulation returns false; when empty, every simulation succeeds.
    QString failingRun;

    RunPostings postings()
    {
        RunPostings p;
        // Both lambdas capture this, so the CountedPostings must outlive the RunPostings it
        // returns.
        p.baseline = [this](AppContext& ctx, const QString& batch, const QString& location, QDateTime& start,
                            QDateTime& end, bool interactive, int rate) {
            ++baselines;
            return PostBaselineDataByInterval(ctx, batch, location, start, end, interactive, rate);
        };
        p.event = [this](AppContext&, const QString&, const QString& run, const QString&, const QDateTime&,
                         const QString&, const QString&, const QString&, const QString&, bool) {
            ++events;
            return run != failingRun;
        };
        return p;
    }
};

QStringList filesIn(const QString& folder)
{
    // Sorted by name as strings, so "Run_100" sorts before "Run_98".
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Ticks run 98 and scripts the command's answers: the folder it returns, then
// Yes to analysed data, event status and 12-hour times.
QString tickRun98AndAnswerYes(BatchLibrary& lib, ExportManagerPage& page)
{
    // This loads the page's own tree, which the command reads.
    LoadTreeView2(lib.ctx, *page.TreeView2);
    setTicked(findNode(*page.TreeView2, "98-Baseline"), true);
    const QString folder = lib.dir->filePath("out");
    lib.dialogs.reply(folder);
    for (Answer a : {Answer::Yes, Answer::Yes, Answer::Yes})
        lib.dialogs.answer(a);
    return folder;
}

} // namespace

class TestDataExport : public QObject {
    Q_OBJECT

private slots:
    void baselinePostedTwiceSnapshotCopiedOnce_data() { addEngineRows(); }
    void baselinePostedTwiceSnapshotCopiedOnce()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QVERIFY(seed(lib.db));
        QTreeWidget tree;
        LoadTreeView2(lib.ctx, tree);
        for (QTreeWidgetItem* node : treeNodes(tree))
            setTicked(node, true);
        CountedPostings counted;
        ExportProgress progress;
        const QString folder = lib.dir->filePath("out");
        QVERIFY(ExportRunDataWithSamples(lib.ctx, progress, tree, folder, true, true, counted.postings()));
        QCOMPARE(lib.dialogs.messages(), QStringList());
        // One posting serves baseline run 98 and one serves event run 99; run 100 reuses run 99's
        // snapshot instead of posting again.
        QCOMPARE(counted.baselines, 2);
        QCOMPARE(counted.events, 2);
        QCOMPARE(filesIn(folder), QStringList({"Run_100_DataWithResults.csv", "Run_98_DataWithResults.csv",
                                               "Run_99_DataWithResults.csv"}));
        const QList<QByteArray> lines = fileBytes(folder + "/Run_100_DataWithResults.csv").split('\n');
        // Splitting on '\n' leaves an empty last part after the final newline, which makes four
        // parts for two data rows.
        QCOMPARE(lines.size(), 4); // header, 06:00 and 07:00 am, and the end
        QVERIFY(lines[1].startsWith("\"03/07/2010 06:00 am\","));
        QCOMPARE(tickedTexts(tree), QStringList());
    }

    void windowStatementsAtEveryYield_data() { addEngineRows(); }
    // The postings let window events run while the export holds its job: what
    // a window reads and writes meanwhile leaves every file as a lone export
    // writes it.
    void windowStatementsAtEveryYield()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QVERIFY(seed(lib.db));
        QTreeWidget tree;
        // The tree is reloaded and ticked again on each call, because an export clears the ticks
        // it handled.
        const auto exportAll = [&](const QString& folder) {
            LoadTreeView2(lib.ctx, tree);
            for (QTreeWidgetItem* node : treeNodes(tree))
                setTicked(node, true);
            // The job is taken the way the command takes it, so the export runs under an Execution
            // lock.
            const auto job = takeJob(lib.db, "An export of results and sample data", DatabaseLockKind::Execution,
                                     lib.dialogs, "Export");
            CountedPostings counted;
            ExportProgress progress;
            return job && ExportRunDataWithSamples(lib.ctx, progress, tree, folder, true, true, counted.postings());
        };
        const QString alone = lib.dir->filePath("alone");
        QVERIFY(exportAll(alone));
        const QString withWindow = lib.dir->filePath("window");
        {
            WindowStatements window(lib.db);
            QVERIFY(exportAll(withWindow));
            // A positive yields count shows the window statements actually ran during the export.
            QVERIFY(window.yields > 0);
        }
        QCOMPARE(lib.dialogs.messages(), QStringList());
        // The same names and the same bytes show that the interleaved statements did not change
        // any output.
        QCOMPARE(filesIn(withWindow), filesIn(alone));
        QCOMPARE(filesIn(alone).size(), 3);
        for (const QString& name : filesIn(alone))
            QCOMPARE(fileBytes(withWindow + "/" + name), fileBytes(alone + "/" + name));
    }

    void aFailedSimulationKeepsItsTick()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QVERIFY(seed(lib.db));
        QTreeWidget tree;
        LoadTreeView2(lib.ctx, tree);
        setTicked(findNode(tree, "B1"), true);
        // The batch and all three runs are ticked; the two false flags differ from the other
        // tests.
        for (const QString& run : {QStringLiteral("98-Baseline"), eventRun("99"), eventRun("100")})
            setTicked(findNode(tree, run), true);
        CountedPostings counted;
        counted.failingRun = "99";
        ExportProgress progress;
        const QString folder = lib.dir->filePath("out");
        // One failed simulation makes the whole export return false, while the other runs still
        // get their files.
        QVERIFY(!ExportRunDataWithSamples(lib.ctx, progress, tree, folder, false, false, counted.postings()));
        QCOMPARE(filesIn(folder), QStringList({"Run_100_DataWithResults.csv", "Run_98_DataWithResults.csv"}));
        // Only the failed run keeps its tick.
        QCOMPARE(tickedTexts(tree), QStringList{eventRun("99")});
        QCOMPARE(counted.baselines, 2); // run 100 copies the snapshot of the posting made for 99
    }

    void anEventRunAloneFollowsAFailedPosting()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QVERIFY(seed(lib.db));
        QTreeWidget tree;
        LoadTreeView2(lib.ctx, tree);
        setTicked(findNode(tree, eventRun("99")), true);
        setTicked(findNode(tree, eventRun("100")), true);
        CountedPostings counted;
        RunPostings postings = counted.postings();
        int posts = 0;
        const auto real = postings.baseline;
        // The first posting fails: the batch's baseline is not prepared, so run
        // 100 posts it again instead of copying an empty snapshot.
        postings.baseline = [&](AppContext& ctx, const QString& b, const QString& l, QDateTime& s, QDateTime& e,
                                bool i, int r) { return ++posts > 1 && real(ctx, b, l, s, e, i, r); };
        ExportProgress progress;
        const QString folder = lib.dir->filePath("out");
        QVERIFY(!ExportRunDataWithSamples(lib.ctx, progress, tree, folder, false, true, postings));
        // Run 100 posts the baseline again rather than copying run 99's failed snapshot.
        QCOMPARE(posts, 2);
        // Only run 100 reaches the event simulation, since run 99 stopped at its failed posting.
        QCOMPARE(counted.events, 1);
        QCOMPARE(filesIn(folder), QStringList{"Run_100_DataWithResults.csv"});
        QCOMPARE(tickedTexts(tree), QStringList{eventRun("99")});
    }

    void command_data()
    {
        QTest::addColumn<QString>("pollingRate");
        QTest::addColumn<bool>("executing");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("ticksKept");
        const QString q1 = "Include analyzed data?";
        const QString q2 = "Include event status?";
        const QString q3 = "Time Steps in 12-hr format (NO = 24-hr)?:";
        QTest::newRow("cancel on the third question")
            << "60" << false << QList<Answer>{Answer::Yes, Answer::Yes, Answer::Cancel} << QStringList{q1, q2, q3}
            << true;
        // Answering No to event status still reaches the polling-rate check, which fails on a zero
        // rate and keeps the tick.
        QTest::newRow("polling rate 0")
            << "0" << false << QList<Answer>{Answer::Yes, Answer::No, Answer::Yes}
            << QStringList{q1, q2, q3, "Polling Rate for the Batch is zero or NULL.", "Errors During Export!"} << true;
        // With a batch executing, the command stops right after the first question when analysed
        // data are wanted.
        QTest::newRow("a batch executes")
            << "60" << true << QList<Answer>{Answer::Yes}
            << QStringList{q1, "A batch is executing: the samples it works on cannot be exported now."} << true;
        // With analysed data and event status both declined, neither a zero polling rate nor an
        // executing batch stops the export, and it writes Run_98_Results.csv.
        QTest::newRow("results only")
            << "0" << true << QList<Answer>{Answer::No, Answer::No, Answer::Yes}
            << QStringList{q1, q2, q3, "Results data exported!"} << false;
    }
    void command()
    {
        QFETCH(QString, pollingRate);
        QFETCH(bool, executing);
        QFETCH(QList<Answer>, answers);
        QFETCH(QStringList, messages);
        QFETCH(bool, ticksKept);
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QVERIFY(seed(lib.db, pollingRate));
        lib.ctx.batchExecuting = executing;
        ExportManagerPage page;
        LoadTreeView2(lib.ctx, *page.TreeView2);
        setTicked(findNode(*page.TreeView2, "98-Baseline"), true);
        const QString folder = lib.dir->filePath("out");
        lib.dialogs.reply(folder);
        for (Answer a : answers)
            lib.dialogs.answer(a);
        ExportQueryCommand(lib.ctx, page);
        QCOMPARE(lib.dialogs.messages(), messages);
        // A refused or cancelled command keeps the single tick; a successful one clears it.
        QCOMPARE(tickedTexts(*page.TreeView2).size(), ticksKept ? 1 : 0);
        QCOMPARE(filesIn(folder), ticksKept ? QStringList() : QStringList{"Run_98_Results.csv"});
        // Every row ends with the progress widgets hidden and the controls enabled again.
        QVERIFY(page.CancelExportButton->isHidden() && page.ProgressBar->isHidden());
        QVERIFY(page.ExportQueryButton->isEnabled() && page.TreeView2->isEnabled());
    }

    // The postings wait for another program's execution on the database.
    void commandRefusedWhileAnotherProgramExecutes()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QVERIFY(seed(lib.db, "60"));
        // Another process holds the execution lock for the whole test.
        test::LockHolder holder = test::holdLock(test::typedName(lib.db), "execution");
        QVERIFY(holder.held());
        ExportManagerPage page;
        const QString folder = tickRun98AndAnswerYes(lib, page);
        ExportQueryCommand(lib.ctx, page);
        // All three questions are asked before the lock refusal; withoutHolders strips the holder
        // details from the messages.
        QCOMPARE(test::withoutHolders(lib.dialogs.messages()),
                 (QStringList{"Include analyzed data?", "Include event status?",
                              "Time Steps in 12-hr format (NO = 24-hr)?:", kExecutionRunningText}));
        QCOMPARE(filesIn(folder), QStringList());
        QCOMPARE(tickedTexts(*page.TreeView2).size(), 1);
        QVERIFY(page.ExportQueryButton->isEnabled() && page.TreeView2->isEnabled());
    }

    // Connecting to another database while the export's postings let window
    // events run is refused with a box naming the export, which goes on.
    void connectingWhileExporting()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QVERIFY(seed(lib.db, "60"));
        ExportManagerPage page;
        const QString folder = tickRun98AndAnswerYes(lib, page);
        Database* const connection = lib.ctx.sharedConnection;
        bool tried = false;
        // The hook runs on every yield but tries only while the export's job is running. tried
        // becomes true only when ConnectOracle refuses.
        const YieldHook previous = setYieldHook([&] {
            if (!tried && lib.ctx.runningJob() == QLatin1String("An export of results and sample data"))
                tried = !ConnectOracle(lib.ctx, lib.dir->filePath("other.db"), {}, {});
        });
        ExportQueryCommand(lib.ctx, page);
        // The previous hook is restored before any checks, so a failing check cannot leave this
        // hook installed.
        setYieldHook(previous);
        QVERIFY(tried);
        QCOMPARE(lib.dialogs.messages(),
                 (QStringList{"Include analyzed data?", "Include event status?",
                              "Time Steps in 12-hr format (NO = 24-hr)?:",
                              "An export of results and sample data is running.  Wait until it has finished before "
                              "connecting to a database.",
                              "Results and Sample data exported!"}));
        // The refused connection leaves the shared connection untouched, and the export still
        // finishes.
        QCOMPARE(lib.ctx.sharedConnection, connection);
        QCOMPARE(filesIn(folder), QStringList{"Run_98_DataWithResults.csv"});
    }

    void commandWithoutTickedRun()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QVERIFY(seed(lib.db));
        ExportManagerPage page;
        LoadTreeView2(lib.ctx, *page.TreeView2);
        ExportQueryCommand(lib.ctx, page);
        // With no run ticked, the command refuses before asking any question.
        QCOMPARE(lib.dialogs.messages(), QStringList{"No Runs selected!"});
    }
};

QTEST_MAIN(TestDataExport)
#include "test_data_export.moc"
