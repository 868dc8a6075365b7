/*
 * Tests that LoadBatchTree turns batch and run rows into a tree under a "List of Batches:" root,
 * with one node per batch, one per run, and four value leaves under each run that is not a
 * baseline. Each case fills a fresh database held by a TreeDatabase, builds the tree, flattens it
 * with dump into indented lines and compares them with an expected listing, while RecordingDialogs
 * collects any message box. The shapes rows repeat for every engine from engines(). Further cases
 * cover a batch of 10001 runs, a build that fails, the node text helpers and the tree in the main
 * window.
 */
#include "batch_execution/batch_tree.h"
#include "main_window/launch_manager_page.h"
#include "platform/recording_dialogs.h"
#include "support/batch_rows.h"
#include "support/fixtures.h"
#include "support/main_window_fixture.h"

#include <QTest>
#include <QTreeWidget>

using namespace vestra;
using namespace vestra::test;

namespace {

// The tree as indented lines, two blanks per level.
void dump(const QTreeWidgetItem* item, int depth, QStringList& lines)
{
    // A run under a batch is at depth 2, so its line starts with four spaces, as in "
    // 1-Baseline".
    lines << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
    for (int i = 0; i < item->childCount(); ++i)
        dump(item->child(i), depth + 1, lines);
}

// Top-level items are taken in order; a tree without items gives an empty list, which the
// empty-database rows expect.
QStringList dump(const QTreeWidget& tree)
{
    QStringList lines;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        dump(tree.topLevelItem(i), 0, lines);
    return lines;
}

// Members are built in declaration order and destroyed in reverse, so the temporary folder exists
// before the database opens in it and outlives it.
struct TreeDatabase {
    std::unique_ptr<QTemporaryDir> dir = tempDir();
    Database db;
    RecordingDialogs dialogs;
    QTreeWidget tree;

    QStringList load()
    {
        // Every call builds into the same widget, so calling load twice checks that a rebuild
        // replaces the earlier items instead of adding to them.
        LoadBatchTree(db, dialogs, tree);
        return dump(tree);
    }
};

// Six spaces put these at depth 3, under an event run; the sparse row shows the same four labels
// with nothing after the colons for a run inserted without values.
const QStringList kEventLeaves = {
    "      Event Start Time Step: 03/07/2010 06:00 am",
    "      Contaminant ID: CN",
    "      Contaminant Concentration: 5",
    "      Pattern ID: PAT1",
};

} // namespace

class TestBatchTree : public QObject {
    Q_OBJECT
private slots:
    void shapes_data();
    void shapes();
    void largeBatch_data() { addEngineRows(); }
    void largeBatch();
    void failureBox();
    void nodeTexts();
    void mainWindowTree();
};

void TestBatchTree::shapes_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("fill"); // which rows the database holds
    QTest::addColumn<QStringList>("expected");

    // With both runs archived, the listing marks only the batch and not its runs; compare partly,
    // where archived runs are marked and the batch is not.
    const QStringList completed = QStringList{"List of Batches:", "  B1 ==== Batch Completed ====",
                                              "    1-Baseline", "    2-EVENT"}
                                  + kEventLeaves;
    // Runs are inserted as 9, 11, 10, 12 but listed by number, and both "9-BASELINE" and
    // "12-baseLine" count as baselines, so neither gets value leaves.
    const QStringList partly = QStringList{"List of Batches:", "  B2", "    9-BASELINE ==== Completed ===="}
                               + QStringList{"    10-EVENT"} + kEventLeaves
                               + QStringList{"    11-EVENT ==== Completed ===="} + kEventLeaves
                               + QStringList{"    12-baseLine"};
    // Run 6 has two archive rows, one per tool, yet it appears once and the batch still counts as
    // completed.
    const QStringList twoTools = QStringList{"List of Batches:", "  B3 ==== Batch Completed ====", "    5-Baseline",
                                             "    6-EVENT"}
                                 + kEventLeaves;
    // A0 is inserted after B4 but listed first, and it keeps a node though it has no runs.
    const QStringList sparse = {"List of Batches:",
                                "  A0",
                                "  B4",
                                "    7-Baseline",
                                "    8-bare",
                                "      Event Start Time Step: ",
                                "      Contaminant ID: ",
                                "      Contaminant Concentration: ",
                                "      Pattern ID: "};
    // Runs by the number their id begins with (none: 0); a batch after them.
    const QStringList textIds = QStringList{"List of Batches:", "  B5", "    abc-EVENT"} + kEventLeaves
                                + QStringList{"    1-Baseline", "    3-EVENT"} + kEventLeaves
                                + QStringList{"    5/2-EVENT"} + kEventLeaves + QStringList{"    12-EVENT"}
                                + kEventLeaves + QStringList{"  B6", "    2-Baseline"};
    // Row names begin with the engine name, so a failing row tells which engine it ran on.
    for (Engine engine : engines()) {
        const QString e = engineName(engine);
        QTest::newRow(qPrintable(e + ": empty database, no root")) << engine << "empty" << QStringList{};
        QTest::newRow(qPrintable(e + ": all runs archived")) << engine << "completed" << completed;
        QTest::newRow(qPrintable(e + ": partly archived, numeric order, baseline in any case"))
            << engine << "partly" << partly;
        QTest::newRow(qPrintable(e + ": a run archived by two tools comes once")) << engine << "twoTools" << twoTools;
        QTest::newRow(qPrintable(e + ": batch without runs, event run without values"))
            << engine << "sparse" << sparse;
        QTest::newRow(qPrintable(e + ": run ids that are not numbers")) << engine << "textIds" << textIds;
    }
}

void TestBatchTree::shapes()
{
    QFETCH(Engine, engine);
    QFETCH(QString, fill);
    QFETCH(QStringList, expected);
    TreeDatabase t;
    VESTRA_OPEN_FIXTURE(t.db, engine, *t.dir);
    Database& db = t.db;
    // The "empty" value matches no branch, leaving the database without rows.
    if (fill == "completed") {
        QVERIFY(insertBatchRow(db, "B1") && insertBaselineRun(db, "B1", "1") && insertEventRun(db, "B1", "2"));
        QVERIFY(archiveRun(db, "B1", "1") && archiveRun(db, "B1", "2"));
    } else if (fill == "partly") {
        QVERIFY(insertBatchRow(db, "B2"));
        QVERIFY(insertRunRow(db, {"B2", "9", "9-BASELINE", {}, {}, {}, {}}));
        // Run 11 goes in before 10, so the listed order cannot come from insertion order.
        QVERIFY(insertEventRun(db, "B2", "11") && insertEventRun(db, "B2", "10"));
        QVERIFY(insertRunRow(db, {"B2", "12", "12-baseLine", {}, {}, {}, {}}));
        QVERIFY(archiveRun(db, "B2", "9") && archiveRun(db, "B2", "11"));
    } else if (fill == "twoTools") {
        QVERIFY(insertBatchRow(db, "B3") && insertBaselineRun(db, "B3", "5") && insertEventRun(db, "B3", "6"));
        QVERIFY(archiveRun(db, "B3", "5") && archiveRun(db, "B3", "6", "VESTRA") && archiveRun(db, "B3", "6", "EDS1"));
    } else if (fill == "sparse") {
        QVERIFY(insertBatchRow(db, "B4") && insertBatchRow(db, "A0") && insertBaselineRun(db, "B4", "7"));
        QVERIFY(insertRunRow(db, {"B4", "8", "8-bare", {}, {}, {}, {}}));
    } else if (fill == "textIds") {
        QVERIFY(insertBatchRow(db, "B5") && insertBaselineRun(db, "B5", "1"));
        // Neither insertion order nor text order gives the expected listing: as text "12" would
        // sort before "3", while by leading number the order is abc (0), 1, 3, 5/2 (5), 12.
        for (const char* run : {"12", "5/2", "abc", "3"})
            QVERIFY(insertEventRun(db, "B5", run));
        QVERIFY(insertBatchRow(db, "B6") && insertBaselineRun(db, "B6", "2"));
    }

    QCOMPARE(t.load(), expected);
    // A successful build shows no box.
    QVERIFY(t.dialogs.entries().isEmpty());
    // The checks on the root are skipped for the empty rows, where topLevelItem(0) returns null.
    if (!expected.isEmpty()) {
        const QTreeWidgetItem* root = t.tree.topLevelItem(0);
        QVERIFY(root->isExpanded());
        QCOMPARE(root->data(0, Qt::UserRole).toString(), QStringLiteral("Batches"));
        // Batch nodes start collapsed while the root starts expanded.
        QVERIFY(!root->child(0)->isExpanded());
    }
    // A second build replaces the first.
    QCOMPARE(t.load(), expected);
}

void TestBatchTree::largeBatch()
{
    QFETCH(Engine, engine);
    TreeDatabase t;
    VESTRA_OPEN_FIXTURE(t.db, engine, *t.dir);
    {
        // The 10001 inserts run in one transaction, which must commit before the tree is loaded.
        Transaction tx(t.db);
        QVERIFY(insertBatchRow(t.db, "BIG") && insertBaselineRun(t.db, "BIG", "1"));
        for (int run = 2; run <= 10001; ++run)
            QVERIFY2(insertEventRun(t.db, "BIG", QString::number(run)), qPrintable(t.db.lastError().text));
        QVERIFY(tx.commit());
    }
    t.load();
    QVERIFY(t.dialogs.entries().isEmpty());
    // One baseline plus runs 2 through 10001 make 10001 children, so index 10000 is the last one,
    // run 10001, with its four value leaves.
    const QTreeWidgetItem* batch = t.tree.topLevelItem(0)->child(0);
    QCOMPARE(batch->childCount(), 10001);
    QCOMPARE(batch->child(10000)->text(0), QStringLiteral("10001-EVENT"));
    QCOMPARE(batch->child(10000)->childCount(), 4);
}

void TestBatchTree::failureBox()
{
    TreeDatabase t;
    VESTRA_OPEN_FIXTURE(t.db, Engine::SQLite, *t.dir);
    QVERIFY(insertBatchRow(t.db, "B1") && insertBaselineRun(t.db, "B1", "1"));
    // The first load succeeds, so the second shows that a failed build leaves an empty tree rather
    // than the earlier items.
    t.load();
    // Dropping the archive table makes the next build's queries fail.
    QVERIFY(t.db.exec("DROP TABLE ANALYSIS_RESULTS_ARCHIVE"));
    QCOMPARE(t.load(), QStringList{});
    QCOMPARE(t.dialogs.entries().size(), 1);
    QCOMPARE(t.dialogs.entries()[0].title, QStringLiteral("LoadTreeView1"));
    // The failure is reported as one Information box, titled after LoadTreeView1, with some text.
    QCOMPARE(t.dialogs.entries()[0].icon, Icon::Information);
    QVERIFY(!t.dialogs.entries()[0].text.isEmpty());
}

void TestBatchTree::nodeTexts()
{
    // The batch id is cut out of a node text with its surrounding spaces and a completed marker in
    // any case; a run's own marker is left as it is.
    QCOMPARE(BatchIdOfNodeText("  B1 ==== Batch Completed ====  "), QStringLiteral("B1"));
    QCOMPARE(BatchIdOfNodeText("B1 ==== batch completed ===="), QStringLiteral("B1"));
    QCOMPARE(BatchIdOfNodeText("2-EVENT ==== Completed ===="), QStringLiteral("2-EVENT ==== Completed ===="));
    // The root text matches in any case and with surrounding spaces, and blank text counts as
    // well.
    QVERIFY(IsRootOrEmptyNodeText(" list of batches: "));
    QVERIFY(IsRootOrEmptyNodeText("   "));
    QVERIFY(!IsRootOrEmptyNodeText("B1"));
}

void TestBatchTree::mainWindowTree()
{
    MainWindowFixture f;
    QVERIFY2(f.open(Engine::SQLite), qPrintable(f.failure()));
    // TreeView1 on the launch manager page is the widget that the window's own LoadTreeView1
    // fills.
    QTreeWidget& tree = *f.menu->launchManagerPage->TreeView1;
    QVERIFY(insertBatchRow(f.db, "B1") && insertBaselineRun(f.db, "B1", "1"));
    f.menu->LoadTreeView1();
    QCOMPARE(dump(tree), (QStringList{"List of Batches:", "  B1", "    1-Baseline"}));
    // Loading leaves no item selected.
    QVERIFY(!tree.currentItem());

    // Routines without the window rebuild it through the context.
    QVERIFY(archiveRun(f.db, "B1", "1"));
    // Opening the window must have set the context's refresh callback; calling it rebuilds the
    // window's tree, here with the batch now completed.
    QVERIFY(f.ctx.refreshBatchTrees);
    f.ctx.refreshBatchTrees();
    QCOMPARE(dump(tree), (QStringList{"List of Batches:", "  B1 ==== Batch Completed ====", "    1-Baseline"}));

    // A closed connection reports itself instead of emptying the tree silently.
    f.db.close();
    // With the connection closed, the build shows one box titled LoadTreeView1.
    f.menu->LoadTreeView1();
    QCOMPARE(f.dialogs.entries().size(), 1);
    QCOMPARE(f.dialogs.entries()[0].title, QStringLiteral("LoadTreeView1"));

    // A window that is gone leaves a callback that does nothing.
    f.menu.reset();
    // The callback is still called after the window is destroyed; the test passes as long as this
    // call returns.
    f.ctx.refreshBatchTrees();
}

QTEST_MAIN(TestBatchTree)
#include "test_batch_tree.moc"
