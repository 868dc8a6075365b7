/*
 * Checks FilterTreeView2, which rebuilds the result tree from FilterEntries, on every engine, and
 * checks AnalysisReportFilterCriteria, the dialog that loads its lists and applies or closes. seed
 * adds two batches and four archived runs, and each data row pairs a set of entries with the batch
 * and run lines expected. The refusal rows give the message, the dialog title and whether the
 * earlier tree survives. leavesOfAFilteredTree checks the leaf labels and keys of the filtered
 * tree.
 */
#include "export_manager/filter_criteria.h"
#include "export_fixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

using namespace vestra;
using namespace vestra::test;

// Registered so that QTest data columns can hold FilterEntries.
Q_DECLARE_METATYPE(vestra::FilterEntries)

namespace {

// B1 on L1 with CFG1: baseline 1, event runs 2 (CN 5 PAT1 at 06:00), 3 (AS 2.5
// PAT2 at 08:00); B2 on L2 with "Setpoint Algorithm": event run 9 (CN 20 PAT1).
bool seed(Database& db)
{
    bool ok = addBatch(db, "B1") && addBatch(db, "B2", "L2", "Setpoint Algorithm")
        && addRun(db, "B1", "1", true) && addRun(db, "B1", "2", false)
        && addRun(db, "B1", "3", false, "AS", "2.5", "PAT2", at(7, 8)) && addRun(db, "B2", "9", false, "CN", "20");
    for (const char* run : {"1", "2", "3"})
        ok = ok && archiveOne(db, "B1", run);
    return ok && archiveOne(db, "B2", "9");
}

// Expected run node texts, built by the same eventRun helper the fixture uses.
const QString kTwo = eventRun("2");
const QString kThree = eventRun("3", "AS", "2.5", "PAT2");
const QString kNine = eventRun("9", "CN", "20");

} // namespace

class TestFilterCriteria : public QObject {
    Q_OBJECT

private slots:
    void filters_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<FilterEntries>("entries");
        QTest::addColumn<QStringList>("runs");
        for (Engine engine : engines()) {
            const auto row = [&](const char* name, const FilterEntries& e, const QStringList& runs) {
                // The engine name goes into the row name so that each row is unique across
                // engines.
                QTest::addRow("%s %s", name, qPrintable(engineName(engine))) << engine << e << runs;
            };
            FilterEntries e;
            // With default entries the baseline run 1 is never listed.
            row("defaults: every batch, only event runs", e, {"B1", kTwo, kThree, "B2", kNine});
            e.locations = QStringList{"North Plant"};
            row("location", e, {"B1", kTwo, kThree});
            // e is reused, so it is reset between rows.
            e = {};
            e.configurations = QStringList{"Setpoint Algorithm"};
            row("configuration", e, {"B2", kNine});
            e = {};
            e.contaminants = QStringList{"AS", "HG"};
            // B2 stays although its only run, CN, is filtered out: batches are listed whether or
            // not a run passes.
            row("contaminants keep every batch", e, {"B1", kThree, "B2"});
            e = {};
            e.patterns = QStringList{"PAT1"};
            // The bounds are trimmed and "1e1" is read as 10, so the range 4 to 10 keeps run 2 (5,
            // PAT1) but drops run 9 (20) and run 3 (PAT2).
            e.concentrationStart = " 4 ";
            e.concentrationEnd = "1e1";
            row("profile and concentration range", e, {"B1", kTwo, "B2"});
            e = {};
            // With only an end of 07:00, runs 2 and 9 pass and run 3 at 08:00 does not.
            e.eventEnd = "03/07/2010 7:00 am";
            row("end only", e, {"B1", kTwo, "B2", kNine});
            // The window 06:30 to 08:00 keeps run 3 at exactly 08:00, so the end is inclusive.
            e.eventStart = "03/07/2010 6:30 am";
            e.eventEnd = "03/07/2010 8:00 am";
            row("event window", e, {"B1", kThree, "B2"});
            e = {};
            // A lower bound above the upper bound is not refused: no run passes, but both batches
            // stay.
            e.concentrationStart = "10";
            e.concentrationEnd = "3";
            row("lower above upper: batches without runs", e, {"B1", "B2"});
        }
    }
    void filters()
    {
        QFETCH(Engine, engine);
        QFETCH(FilterEntries, entries);
        QFETCH(QStringList, runs);
        OPEN_BATCH_LIBRARY(lib, engine);
        QVERIFY(seed(lib.db));
        QTreeWidget tree;
        FilterTreeView2(lib.ctx, tree, entries);
        QCOMPARE(lib.dialogs.messages(), QStringList());
        QStringList shown;
        // Keeps lines indented by two or four spaces, which are batches and runs, and drops the
        // root and the six-space leaves.
        for (const QString& text : treeTexts(tree))
            if (text.startsWith(QLatin1String("  ")) && !text.startsWith(QLatin1String("      ")))
                shown << text.trimmed();
        QCOMPARE(shown, runs);
    }

    void leavesOfAFilteredTree()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QVERIFY(seed(lib.db));
        QTreeWidget tree;
        FilterTreeView2(lib.ctx, tree, FilterEntries{});
        const QStringList texts = treeTexts(tree);
        // In the filtered tree the first leaf is labelled "Event Start Timestep".
        QCOMPARE(texts.mid(0, 4), QStringList({"List of Batches:", "  B1", "    " + kTwo,
                                               "      Event Start Timestep: 03/07/2010 06:00 am"}));
        // A leaf key joins a number and the leaf's value, here the event start time.
        QCOMPARE(nodeKey(findNode(tree, kTwo)->child(0)), QStringLiteral("2 03/07/2010 06:00 am"));
    }

    void refusals_data()
    {
        QTest::addColumn<FilterEntries>("entries");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("treeKept");
        // treeKept true means the tree is left as loaded and the title is "Invalid Entry"; false
        // means the tree is cleared and the program title is used.
        FilterEntries e;
        // A comma gives the format message, while an empty or unreadable bound gives "Invalid
        // Concentration.".
        e.concentrationEnd = "1,000";
        QTest::newRow("comma") << e << "Invalid concentration format." << true;
        e.concentrationEnd = "";
        QTest::newRow("empty bound") << e << "Invalid Concentration." << true;
        e.concentrationEnd = "1,,0";
        QTest::newRow("not a number") << e << "Invalid Concentration." << true;
        e = {};
        // Equal start and end count as a start that is not earlier than the end.
        e.eventStart = e.eventEnd = "03/07/2010 6:00 am"; // a start picked, no end yet
        QTest::newRow("start without end") << e << "The event start time must be earlier than the end time." << true;
        // The end keeps the 6:00 am value from the row above.
        e.eventStart = "13/45/2010 6:00 am";
        QTest::newRow("bad start") << e << "Invalid Start Date." << true;
        e = {};
        // Negative bounds are refused only after the tree has been cleared.
        e.concentrationStart = "-1";
        QTest::newRow("negative lower bound")
            << e << "The Start contaminate Concentration Value Entered must be numeric value >= 0" << false;
        e = {};
        e.concentrationEnd = "-2";
        QTest::newRow("negative upper bound")
            << e << "The End contaminate Concentration Value Entered must be numeric value >= 0" << false;
    }
    void refusals()
    {
        QFETCH(FilterEntries, entries);
        QFETCH(QString, message);
        QFETCH(bool, treeKept);
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QVERIFY(seed(lib.db));
        QTreeWidget tree;
        // The full tree is loaded first, so the kept case can compare against it.
        LoadTreeView2(lib.ctx, tree);
        const QStringList before = treeTexts(tree);
        FilterTreeView2(lib.ctx, tree, entries);
        QCOMPARE(lib.dialogs.messages(), QStringList{message});
        QCOMPARE(lib.dialogs.entries().first().title, treeKept ? QStringLiteral("Invalid Entry") : kProgramTitle);
        QCOMPARE(treeTexts(tree), treeKept ? before : QStringList());
    }

    void dialogLoadsAndCloseTicksEverything()
    {
        OPEN_BATCH_LIBRARY(lib, Engine::SQLite);
        QVERIFY(seed(lib.db));
        QTreeWidget tree;
        auto* dialog = new AnalysisReportFilterCriteria(lib.ctx, tree);
        QCOMPARE(dialog->lstConfigurations->count(), 3);
        QCOMPARE(dialog->lstConfigurations->item(0)->text(), QStringLiteral("CFG1"));
        QCOMPARE(dialog->lstConfigurations->item(2)->text(), QStringLiteral("Setpoint Sensitivity Analysis"));
        QCOMPARE(dialog->lstLocations->count(), 2);
        QCOMPARE(dialog->lstPatternID->count(), 5);
        // The dialog opens with a concentration range of 0 to 9999.
        QCOMPARE(dialog->txtConcentrationStart->text(), QStringLiteral("0"));
        QCOMPARE(dialog->txtConcentrationEnd->text(), QStringLiteral("9999"));

        dialog->lstContaminants->item(0)->setSelected(true); // AS
        dialog->ApplyButton_Click();
        // Apply unloads the dialog.
        QVERIFY(dialog->isUnloaded());
        // Root, both batches, and run 3 (the AS run) with its four leaves.
        QCOMPARE(treeTexts(tree).size(), 1 + 2 + 5);
        delete dialog;

        dialog = new AnalysisReportFilterCriteria(lib.ctx, tree);
        // On the same, already filtered tree, Close keeps the dialog loaded and ticks all eight
        // nodes.
        dialog->CloseButton_Click();
        QVERIFY(!dialog->isUnloaded());
        QCOMPARE(tickedTexts(tree).size(), 8);
        delete dialog;
    }
};

QTEST_MAIN(TestFilterCriteria)
#include "test_filter_criteria.moc"
