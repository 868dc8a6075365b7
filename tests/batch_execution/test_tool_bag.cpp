/*
 * Tests the three options of the ToolBag dialog over a batch tree. ToolBagFixture seeds two
 * batches in SQLite and loads the main window's tree. It replaces each of bag->routines with a
 * lambda that appends its arguments to calls, so the posting rows can check which routine the bag
 * chose, with what run data, and which boxes followed. withPostings and windowsDuringAPosting
 * leave the routines as ToolBag sets them and run on each engine over a batch library; the last
 * uses the yield hook to act while a posting is under way. RecordingDialogs captures boxes and
 * feeds queued replies to input prompts.
 */
#include "batch_execution/tool_bag.h"
#include "foundation/text_format.h"
#include "main_window/launch_manager_page.h"
#include "platform/database_lock.h"
#include "platform/event_yield.h"
#include "platform/job_guard.h"
#include "batch_execution/batch_tree.h"
#include "reference_data/add_location.h"
#include "support/batch_fixture.h"
#include "support/batch_rows.h"
#include "support/lock_holder.h"
#include "support/main_window_fixture.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace vestra;
using namespace vestra::test;

namespace {

// Gives date, time and am/pm, the form the call records and box rows below are written in.
QString text(const QDateTime& value)
{
    return formatDate(value, DateMask::DateTimeAmPm);
}

// A Tool Bag over the Launch Manager's tree: batch G (polling interval 2) with
// runs 1-Baseline and 2-EVENT, batch R (no interval) with 3-Baseline; the
// postings are stand-ins that record their calls and post two samples.
struct ToolBagFixture : MainWindowFixture {
    std::unique_ptr<ToolBag> bag;
    QTreeWidget* tree = nullptr;
    QStringList calls;
    // Lets a case make post() report failure even after its rows were inserted.
    bool postingSucceeds = true;

    bool start()
    {
        if (!open(Engine::SQLite))
            return false;
        // G gets polling interval "2" and R an empty one, which decides between posting by
        // interval and posting by date range below.
        if (!(insertBatchRow(db, "G", "2") && insertBaselineRun(db, "G", "1") && insertEventRun(db, "G", "2")
              && insertBatchRow(db, "R", QString()) && insertBaselineRun(db, "R", "3")))
            return false;
        // Left by an earlier posting: only a posting that goes ahead replaces it.
        if (!db.exec("INSERT INTO ANALYSIS_SAMPLES (TIME_STEP, PARAMETER_ID, SAMPLE_VALUE) VALUES (?, 'OLD', '1')",
                     {QDateTime(QDate(2001, 1, 1), QTime(0, 0))}))
            return false;
        // The page's tree is filled from the rows just inserted before the bag is built over it.
        menu->LoadTreeView1();
        tree = menu->launchManagerPage->TreeView1;
        bag = std::make_unique<ToolBag>(ctx, *tree);
        // Each lambda appends one line to calls, so the order of the expected calls in a row is
        // the order in which the bag invoked them.
        bag->routines.exportSamples = [this](const QString& file, const QString& interval) {
            calls << "export " + file + " " + interval;
        };
        bag->routines.postBaselineByInterval = [this](RunToPost& run, int rate) {
            calls << QStringLiteral("interval %1 %2 %3").arg(run.runId).arg(rate).arg(text(run.start));
            return post();
        };
        bag->routines.postBaselineByDateRange = [this](RunToPost& run) {
            calls << "date range " + run.runId + " " + text(run.start);
            return post();
        };
        bag->routines.postEventData = [this](RunToPost& run) {
            calls << QStringList{"event", run.runId, text(run.eventStart), run.patternId, run.contaminantId,
                                 run.concentration, run.peakExtension}
                         .join(' ');
            return false; // not tested by the command
        };
        bag->routines.screenEventData = [this](QDateTime& start, QDateTime& end) {
            calls << "screen [" + text(start) + "] [" + text(end) + "]";
            // The window is written back through the reference arguments; the EDS boxes report
            // these values, while the call itself records the empty incoming ones as "screen []
            // []".
            start = QDateTime(QDate(2010, 3, 7), QTime(0, 0));
            end = QDateTime(QDate(2010, 3, 8), QTime(23, 59));
            return true;
        };
        return true;
    }

    bool post()
    {
        // The later sample is inserted first, yet the Start box reports the earlier time and the
        // End box the later one. The range therefore comes from the rows' times, not their order.
        const bool ok = db.exec("INSERT INTO ANALYSIS_SAMPLES (TIME_STEP, PARAMETER_ID, SAMPLE_VALUE) VALUES "
                                "(?, 'P_CL', '1'), (?, 'P_CL', '2')",
                                {QDateTime(QDate(2010, 3, 8), QTime(23, 58)), QDateTime(QDate(2010, 3, 7), QTime(0, 0))});
        return ok && postingSucceeds;
    }

    void select(const QString& text)
    {
        const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        // Text that matches nothing, including the empty string, leaves no current item, which the
        // "no node" row relies on.
        tree->setCurrentItem(found.isEmpty() ? nullptr : found.first());
    }
};

} // namespace

class TestToolBag : public QObject {
    Q_OBJECT
private slots:
    void window();
    void exportSamples();
    void posting_data();
    void posting();
    void withPostings_data() { addEngineRows(); }
    void withPostings();
    void windowsDuringAPosting_data() { addEngineRows(); }
    void windowsDuringAPosting();
};

void TestToolBag::window()
{
    ToolBagFixture f;
    QVERIFY2(f.start(), qPrintable(f.failure()));
    QCOMPARE(f.bag->windowTitle(), QStringLiteral("Tool Bag"));
    QCOMPARE(f.bag->Option1->text(), QStringLiteral("Export Samples to CSV"));
    QCOMPARE(f.bag->Option2->text(), QStringLiteral("Post Baseline Data"));
    QCOMPARE(f.bag->Option3->text(), QStringLiteral("Post Baseline w/Events"));
    f.bag->show();
    f.bag->OKButton->click();
    QVERIFY(f.bag->isVisible());
    f.bag->CancelButton->click();
    QVERIFY(!f.bag->isVisible());
    QVERIFY(f.calls.isEmpty());
}

void TestToolBag::exportSamples()
{
    ToolBagFixture f;
    QVERIFY2(f.start(), qPrintable(f.failure()));
    f.dialogs.reply("samples.csv");
    f.dialogs.reply("15");
    f.bag->Option1->click();
    QCOMPARE(f.calls, QStringList{"export samples.csv 15"});
    QCOMPARE(f.dialogs.entries().size(), 2);
    QCOMPARE(f.dialogs.entries()[0].text, QStringLiteral("Output Filename: "));
    QCOMPARE(f.dialogs.entries()[1].text, QStringLiteral("Polling Interval: "));
}

void TestToolBag::posting_data()
{
    QTest::addColumn<QString>("node"); // empty: no node selected
    QTest::addColumn<bool>("withEvents");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QStringList>("boxes"); // "title|text"
    QTest::addColumn<QStringList>("calls");

    const QString baseline = "Post Baseline Data|", events = "Post Event Data|";
    // A root, no node, a batch node or a leaf is refused with a box and no routine call, but Done
    // still follows. A batch node gets the "Submit Batch" title and the "Be sure to" wording.
    QTest::newRow("root") << "List of Batches:" << false << "" << QStringList{baseline + "Select a Run ID and try again.", baseline + "Done"} << QStringList{};
    QTest::newRow("no node, with events") << "" << true << "" << QStringList{events + "Select a Run ID and try again.", events + "Done"} << QStringList{};
    QTest::newRow("batch node") << "G" << false << "" << QStringList{"Submit Batch|Be sure to select a Run ID and try again.", baseline + "Done"} << QStringList{};
    QTest::newRow("leaf, with events") << "Pattern ID: PAT1" << true << "" << QStringList{events + "Be sure to select a Run ID and try again.", events + "Done"} << QStringList{};
    // G has a polling interval, so run 1 posts by interval at rate 2; R has none, so run 3 posts
    // by date range.
    QTest::newRow("run on the polling grid")
        << "1-Baseline" << false << ""
        << QStringList{"Start Date|Baseline Start Date: 03/07/2010 12:00 am",
                       "Start Date|Baseline End Date: 03/08/2010 11:58 pm", baseline + "Done"}
        << QStringList{"interval 1 2 03/07/2010 12:00 am"};
    QTest::newRow("run without polling interval: by date range")
        << "3-Baseline" << false << ""
        << QStringList{"Start Date|Baseline Start Date: 03/07/2010 12:00 am",
                       "Start Date|Baseline End Date: 03/08/2010 11:58 pm", baseline + "Done"}
        << QStringList{"date range 3 03/07/2010 12:00 am"};
    // A failing posting still records its call, but it shows no Start or End boxes, only Done.
    QTest::newRow("posting fails") << "1-Baseline" << false << "postingFails" << QStringList{baseline + "Done"}
                                   << QStringList{"interval 1 2 03/07/2010 12:00 am"};
    // With events, the interval posting comes first. Next comes event data with the run's pattern,
    // contaminant, concentration and peak extension. Screening comes last.
    QTest::newRow("with events: the screening window")
        << "2-EVENT" << true << ""
        << QStringList{events + "EDS Start Date: 03/07/2010 12:00 am", events + "EDS End Date: 03/08/2010 11:59 pm",
                       events + "Done"}
        << QStringList{"interval 2 2 03/07/2010 12:00 am", "event 2 03/07/2010 06:00 am PAT1 CN 5 0", "screen [] []"};
    QTest::newRow("refused while a batch executes")
        << "1-Baseline" << false << "executing"
        << QStringList{baseline + "A batch is being executed.  Try again when it has finished.", baseline + "Done"}
        << QStringList{};
    QTest::newRow("refused while another program executes")
        << "1-Baseline" << false << "held elsewhere" << QStringList{baseline + kExecutionRunningText, baseline + "Done"}
        << QStringList{};
}

void TestToolBag::posting()
{
    QFETCH(QString, node);
    QFETCH(bool, withEvents);
    QFETCH(QString, situation);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, calls);
    ToolBagFixture f;
    QVERIFY2(f.start(), qPrintable(f.failure()));
    f.postingSucceeds = situation != "postingFails";
    f.ctx.batchExecuting = situation == "executing";
    LockHolder holder;
    if (situation == "held elsewhere")
        QVERIFY((holder = holdLock(typedName(f.db), "execution")).held());
    f.select(node);
    (withEvents ? f.bag->Option3 : f.bag->Option2)->click();

    QStringList shown;
    for (const auto& e : f.dialogs.entries()) {
        // Every box these commands show uses the Information icon.
        QCOMPARE(e.icon, Icon::Information);
        shown << e.title + "|" + e.text;
    }
    shown = withoutHolders(shown);
    QCOMPARE(shown, boxes);
    QCOMPARE(f.calls, calls);
    // The working samples are emptied only for a posting that goes ahead.
    QCOMPARE(scalar(f.db, "SELECT COUNT(*) FROM ANALYSIS_SAMPLES WHERE PARAMETER_ID = 'OLD'"), calls.isEmpty() ? 1 : 0);
}

void TestToolBag::withPostings()
{
    QFETCH(Engine, engine);
    OPEN_BATCH_LIBRARY(lib, engine);
    lib.ctx.programFolder = lib.dir->path();
    QVERIFY(insertBatchRow(lib.db, "G", "2") && insertBaselineRun(lib.db, "G", "1") && insertEventRun(lib.db, "G", "2"));
    QTreeWidget tree;
    // LoadBatchTree builds the tree straight from the library, without the main window.
    LoadBatchTree(lib.db, lib.dialogs, tree);
    ToolBag bag(lib.ctx, tree);

    // value(0) gives nullptr when nothing matches, which would make the click a refusal instead of
    // a posting.
    tree.setCurrentItem(tree.findItems("1-Baseline", Qt::MatchExactly | Qt::MatchRecursive).value(0));
    bag.Option2->click();
    // The library's readings run hourly from 12:10 am on 03/07; the batch ends at midnight
    // before 03/08: on the two-minute grid from midnight up to the last reading.
    QCOMPARE(lib.dialogs.messages(), (QStringList{"Baseline Start Date: 03/07/2010 12:00 am",
                                                  "Baseline End Date: 03/07/2010 11:10 pm", "Done"}));
    // At least one stored sample shows that the ToolBag's own baseline routine wrote data.
    QVERIFY(countRows(lib.db, "SELECT * FROM ANALYSIS_SAMPLES") > 0);

    lib.dialogs.clear();
    tree.setCurrentItem(tree.findItems("2-EVENT", Qt::MatchExactly | Qt::MatchRecursive).value(0));
    bag.Option3->click();
    // Without screening settings the window spans the posted samples.
    QCOMPARE(lib.dialogs.messages(), (QStringList{"EDS Start Date: 03/07/2010 12:00 am",
                                                  "EDS End Date: 03/07/2010 11:10 pm", "Done"}));
    // The event posting marks the affected samples with EVENT_STATUS '1'.
    QVERIFY(countRows(lib.db, "SELECT * FROM ANALYSIS_SAMPLES WHERE EVENT_STATUS = '1'") > 0);
}

// While the grid posting lets window events run, a window's statement and a
// window's own transaction are stored and kept: the posting writes its parts
// in short transactions of its own and holds none open across a yield. A
// second posting is refused with a text naming the first, and the posting
// stores what a lone one does.
void TestToolBag::windowsDuringAPosting()
{
    QFETCH(Engine, engine);
    OPEN_BATCH_LIBRARY(lib, engine);
    lib.ctx.programFolder = lib.dir->path();
    QVERIFY(insertBatchRow(lib.db, "G", "2") && insertBaselineRun(lib.db, "G", "1"));
    QTreeWidget tree;
    LoadBatchTree(lib.db, lib.dialogs, tree);
    ToolBag bag(lib.ctx, tree);
    tree.setCurrentItem(tree.findItems("1-Baseline", Qt::MatchExactly | Qt::MatchRecursive).value(0));
    const auto samples = [&] {
        // Ordering by time and parameter makes the two postings' samples comparable, whatever
        // order their rows were written in.
        return firstColumn(lib.db, "SELECT PARAMETER_ID || ' ' || SAMPLE_VALUE FROM ANALYSIS_SAMPLES "
                                   "ORDER BY TIME_STEP, PARAMETER_ID");
    };
    bag.Option2->click();
    // This lone posting, with no hook set, gives the samples and boxes the hooked run must
    // reproduce.
    const QStringList lone = samples();
    const QStringList loneBoxes = lib.dialogs.messages();
    lib.dialogs.clear();

    bool tried = false;
    bool ownCommitted = false;
    setYieldHook([&] {
        // tried makes the body run only at the first yield, so any later yield in this posting, or
        // one reached from the nested click, does nothing.
        if (tried)
            return;
        tried = true;
        // Both writes happen mid-posting, one through addLocation and one in a Transaction of its
        // own. Both must still be stored at the end.
        QVERIFY(addLocation(lib.ctx, QStringLiteral("L9"), QStringLiteral("DURING THE POSTING")));
        {
            Transaction own(lib.db);
            QVERIFY2(own.isOpen(), qPrintable(lib.db.lastError().text));
            QVERIFY(lib.db.exec(QStringLiteral("INSERT INTO LOCATIONS (LOCATION_ID, LOCATION_NAME) VALUES (?, ?)"),
                                {QStringLiteral("L8"), QStringLiteral("OWN TRANSACTION")}));
            ownCommitted = own.commit();
        }
        const int before = lib.dialogs.messages().size();
        // The nested click must be refused with a text naming the Tool Bag posting, and not start
        // a second one.
        bag.Option2->click();
        QCOMPARE(lib.dialogs.messages().mid(before).value(0),
                 QStringLiteral("A posting from the Tool Bag is running.  Try again when it has finished."));
    });
    bag.Option2->click();
    // Clearing the hook keeps it from firing during any later yield.
    setYieldHook({});
    QVERIFY(tried);
    QVERIFY(ownCommitted);
    // The outer posting still ends with the same last box as the lone one.
    QVERIFY(lib.dialogs.messages().endsWith(loneBoxes.last()));
    // The samples are identical to the lone run's, so the interleaved writes did not disturb the
    // posting.
    QCOMPARE(samples(), lone);
    QCOMPARE(firstColumn(lib.db, "SELECT LOCATION_ID FROM LOCATIONS WHERE LOCATION_ID IN ('L8', 'L9') "
                                 "ORDER BY LOCATION_ID"),
             (QStringList{"L8", "L9"}));
}

QTEST_MAIN(TestToolBag)
#include "test_tool_bag.moc"
