/*
 * Checks LoadTreeView2, which builds the batch and run tree from archived results. It also checks
 * the tree's node keys, expand and tick state, applyTickRules, the tickedNodes and tickedRuns
 * walks, a build with ten thousand runs, and runInfoBatch with RunInfo. seedTwoBatches gives data
 * in which some batches and runs have no archived rows and one run has two rows, so the tree must
 * list only archived runs, each once.
 */
#include "export_manager/result_tree.h"
#include "export_manager/run_info.h"
#include "export_fixture.h"

#include <QLineEdit>
#include <QTest>

using namespace vestra;
using namespace vestra::test;

namespace {

// B1: baseline run 1, event runs 2 and 3; B2: event runs 9 and 10; B3 has no
// archived results; run 4 of B1 neither.
bool seedTwoBatches(Database& db)
{
    // B3 and run 4 of B1 get no archive rows and must not appear in the tree.
    bool ok = addBatch(db, QStringLiteral("B1")) && addBatch(db, QStringLiteral("B2"))
        && addBatch(db, QStringLiteral("B3"));
    ok = ok && addRun(db, QStringLiteral("B1"), QStringLiteral("1"), true)
        && addRun(db, QStringLiteral("B1"), QStringLiteral("2"), false)
        && addRun(db, QStringLiteral("B1"), QStringLiteral("3"), false, QStringLiteral("AS"), QStringLiteral("2.5"))
        && addRun(db, QStringLiteral("B1"), QStringLiteral("4"), false)
        && addRun(db, QStringLiteral("B2"), QStringLiteral("10"), false)
        && addRun(db, QStringLiteral("B2"), QStringLiteral("9"), false)
        && addRun(db, QStringLiteral("B3"), QStringLiteral("11"), true);
    for (const char* run : {"1", "2", "3"})
        ok = ok && archiveOne(db, QStringLiteral("B1"), QString::fromLatin1(run));
    for (const char* run : {"9", "10"})
        ok = ok && archiveOne(db, QStringLiteral("B2"), QString::fromLatin1(run));
    // A second archived row must not repeat the run.
    return ok && archive(db, QStringLiteral("B1"), QStringLiteral("2"), {at(7, 2, 10), {}, {}, {}, {}, {}});
}

} // namespace

class TestResultTree : public QObject {
    Q_OBJECT

private slots:
    void noArchivedResultsNoRoot()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QVERIFY(addBatch(lib.db, QStringLiteral("B1")) && addRun(lib.db, QStringLiteral("B1"), QStringLiteral("1"), true));
        QTreeWidget tree;
        LoadTreeView2(lib.ctx, tree);
        // Without archived results not even the root is made, and no message is shown.
        QCOMPARE(tree.topLevelItemCount(), 0);
        QCOMPARE(lib.dialogs.messages(), QStringList());
    }

    void shapeKeysAndOrder_data() { addEngineRows(); }
    void shapeKeysAndOrder()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QVERIFY2(seedTwoBatches(lib.db), qPrintable(lib.db.lastError().text));
        QTreeWidget tree;
        LoadTreeView2(lib.ctx, tree);
        QCOMPARE(lib.dialogs.messages(), QStringList());
        // Baseline runs have no leaves and each event run has four; B2 lists run 9 before run 10
        // although run 10 was added first.
        const QStringList expected = {
            "List of Batches:",
            "  B1",
            "    1-Baseline",
            "    " + eventRun("2"),
            "      Event Start Time Step: 03/07/2010 06:00 am",
            "      Contaminant ID: CN",
            "      Contaminant Concentration: 5",
            "      Pattern ID: PAT1",
            "    " + eventRun("3", "AS", "2.5"),
            "      Event Start Time Step: 03/07/2010 06:00 am",
            "      Contaminant ID: AS",
            "      Contaminant Concentration: 2.5",
            "      Pattern ID: PAT1",
            "  B2",
            "    " + eventRun("9"),
            "      Event Start Time Step: 03/07/2010 06:00 am",
            "      Contaminant ID: CN",
            "      Contaminant Concentration: 5",
            "      Pattern ID: PAT1",
            "    " + eventRun("10"),
            "      Event Start Time Step: 03/07/2010 06:00 am",
            "      Contaminant ID: CN",
            "      Contaminant Concentration: 5",
            "      Pattern ID: PAT1",
        };
        QCOMPARE(treeTexts(tree), expected);
        QStringList keys;
        for (QTreeWidgetItem* node : treeNodes(tree))
            keys << nodeKey(node);
        // The root is keyed "Batches", and batches and runs are keyed by their text. Leaf numbers
        // count the nodes under the root: run 1 is 1, run 2 is 2, its leaves 3 to 6, run 3 is 7,
        // its leaves 8 to 11, B2 is 12, run 9 is 13 and its first leaf is 14.
        QCOMPARE(keys.mid(0, 13),
                 QStringList({"Batches", "B1", "1-Baseline", eventRun("2"), "3 03/07/2010 06:00 am", "4 CN", "5 5",
                              "6 PAT1", eventRun("3", "AS", "2.5"), "8 03/07/2010 06:00 am", "9 AS", "10 2.5",
                              "11 PAT1"}));
        QCOMPARE(keys.at(13), QStringLiteral("B2"));
        QCOMPARE(keys.at(15), QStringLiteral("14 03/07/2010 06:00 am"));

        QTreeWidgetItem* root = tree.topLevelItem(0);
        // Only the root starts expanded, and nothing starts ticked.
        QVERIFY(root->isExpanded());
        QVERIFY(!root->child(0)->isExpanded());
        QCOMPARE(tickedTexts(tree), QStringList());
    }

    void tickRules()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QVERIFY(seedTwoBatches(lib.db));
        QTreeWidget tree;
        LoadTreeView2(lib.ctx, tree);
        // The tick rules are wired to itemChanged here, so each setCheckState below runs them.
        QObject::connect(&tree, &QTreeWidget::itemChanged, [&tree](QTreeWidgetItem* n) { applyTickRules(tree, n); });
        const int all = treeNodes(tree).size();
        QTreeWidgetItem* root = tree.topLevelItem(0);
        QTreeWidgetItem* b1 = findNode(tree, "B1");
        QTreeWidgetItem* b2 = findNode(tree, "B2");

        // Ticking the root ticks every node, leaves included.
        root->setCheckState(0, Qt::Checked);
        QCOMPARE(tickedTexts(tree).size(), all);
        root->setCheckState(0, Qt::Unchecked);
        QCOMPARE(tickedTexts(tree), QStringList());

        // A batch ticks its runs, not their leaves.
        b1->setCheckState(0, Qt::Checked);
        QCOMPARE(tickedTexts(tree), QStringList({"B1", "1-Baseline", eventRun("2"), eventRun("3", "AS", "2.5")}));
        // A baseline run or a leaf changes nothing else.
        findNode(tree, "1-Baseline")->setCheckState(0, Qt::Unchecked);
        findNode(tree, "Pattern ID: PAT1")->setCheckState(0, Qt::Checked);
        QCOMPARE(tickedTexts(tree), QStringList({"B1", eventRun("2"), "Pattern ID: PAT1", eventRun("3", "AS", "2.5")}));

        // Unticking a batch unticks its runs and the root, not the other batch.
        root->setCheckState(0, Qt::Checked);
        b1->setCheckState(0, Qt::Unchecked);
        QVERIFY(!isTicked(root));
        QVERIFY(!isTicked(findNode(tree, eventRun("2"))));
        QVERIFY(isTicked(findNode(tree, "Pattern ID: PAT1"))); // a leaf keeps its tick
        QVERIFY(isTicked(b2) && isTicked(findNode(tree, eventRun("10"))));

        // A rebuild clears every tick.
        LoadTreeView2(lib.ctx, tree);
        QCOMPARE(tickedTexts(tree), QStringList());
    }

    void tickedRunWalk_data() { addEngineRows(); }
    void tickedRunWalk()
    {
        QFETCH(Engine, engine);
        OPEN_BATCH_LIBRARY(lib, engine);
        QVERIFY(seedTwoBatches(lib.db));
        QTreeWidget tree;
        LoadTreeView2(lib.ctx, tree);
        // setTicked sets ticks directly; no tick rules are connected in this test.
        setTicked(findNode(tree, "B1"), true);
        setTicked(findNode(tree, "1-Baseline"), true);
        setTicked(findNode(tree, eventRun("10")), true);
        setTicked(findNode(tree, "Contaminant ID: AS"), true);
        setTicked(findNode(tree, eventRun("9")), true);

        // The walk lists every ticked node in tree order with its text, run id and baseline flag;
        // the batch and the leaf have an empty run id.
        const auto nodes = tickedNodes(lib.db, tree);
        QVERIFY(nodes);
        QStringList seen;
        for (const TickedNode& t : *nodes)
            seen << QStringLiteral("%1:%2:%3").arg(t.description, t.runId).arg(t.baseline);
        QCOMPARE(seen, QStringList({"B1::0", "1-Baseline:1:1", "Contaminant ID: AS::0", eventRun("9") + ":9:0",
                                    eventRun("10") + ":10:0"}));
        const auto runs = tickedRuns(lib.db, tree);
        QVERIFY(runs);
        // Only run nodes are kept: runs 1, 9 and 10.
        QCOMPARE(runs->size(), 3);
        QCOMPARE(runs->at(2).runId, QStringLiteral("10"));
    }

    void tenThousandEventRunsBuild()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QVERIFY(addBatch(lib.db, QStringLiteral("BIG")));
        {
            // The transaction commits the 20,000 inserts together.
            Transaction tx(lib.db);
            Query insertRun(lib.db), insertResult(lib.db);
            QVERIFY(insertRun.prepare(QStringLiteral(
                "INSERT INTO Analysis_Runs (Batch_ID, Run_ID, Run_Description, Event_Start_Time_Step, "
                "Contaminant_ID, Contaminant_Concentration, Pattern_ID) VALUES ('BIG', ?, ?, ?, 'CN', '5', 'PAT1')")));
            QVERIFY(insertResult.prepare(QStringLiteral(
                "INSERT INTO Analysis_Results_Archive (Batch_ID, Run_ID, Time_Step) VALUES ('BIG', ?, ?)")));
            for (int i = 1; i <= 10000; ++i) {
                const QString id = QString::number(i);
                QVERIFY(insertRun.execPrepared({id, eventRun(id), at(7, 6)}));
                QVERIFY(insertResult.execPrepared({id, at(7, 6)}));
            }
            QVERIFY(tx.commit());
        }
        QTreeWidget tree;
        LoadTreeView2(lib.ctx, tree);
        QCOMPARE(lib.dialogs.messages(), QStringList());
        QTreeWidgetItem* batch = tree.topLevelItem(0)->child(0);
        // All ten thousand runs sit under the one batch, with none dropped.
        QCOMPARE(batch->childCount(), 10000);
        QTreeWidgetItem* last = batch->child(9999);
        QCOMPARE(last->text(0), eventRun("10000"));
        // Past the 16-bit limit: run i's leaves are numbered from 5i - 3.
        QCOMPARE(nodeKey(last->child(3)), QStringLiteral("50000 PAT1"));
    }

    void runInfoOnlyForABatch()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QVERIFY(seedTwoBatches(lib.db));
        QTreeWidget tree;
        LoadTreeView2(lib.ctx, tree);
        // With no current item the result is empty.
        QCOMPARE(runInfoBatch(lib.ctx, tree), QString());
        // The root, a run and a leaf each give an empty result; only a batch node gives its name.
        for (const QString& text : {QStringLiteral("List of Batches:"), QStringLiteral("1-Baseline"),
                                    QStringLiteral("Contaminant ID: CN")}) {
            tree.setCurrentItem(findNode(tree, text));
            QCOMPARE(runInfoBatch(lib.ctx, tree), QString());
        }
        tree.setCurrentItem(findNode(tree, "B2"));
        QCOMPARE(runInfoBatch(lib.ctx, tree), QStringLiteral("B2"));
        // Built directly, RunInfo shows the batch read-only under the title "Run Info".
        RunInfo info(QStringLiteral("B2"));
        QCOMPARE(info.windowTitle(), QStringLiteral("Run Info"));
        QCOMPARE(info.txtNode->text(), QStringLiteral("B2"));
        QVERIFY(info.txtNode->isReadOnly());
    }
};

QTEST_MAIN(TestResultTree)
#include "test_result_tree.moc"
