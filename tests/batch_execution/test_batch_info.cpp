/*
 * Tests the batch information dialog (BatchInfo): how it opens from the launch manager's tree, how
 * it loads a batch's properties, and how it drives delete, export and import jobs through an
 * ExportComponent. Most tests use InfoFixture, whose FakeComponent records each ExportArguments
 * and, on a short timer, raises the queued status texts and then DONE. ComponentLog is the state
 * shared by the fixture, its factory and every component it makes. The component* tests use
 * RealFixture, which loads the component library and wraps each component in SpyComponent to
 * record the label after every status. Each job is waited out with waitForDone before the next
 * command or teardown.
 */
#include "batch_execution/batch_info.h"
#include "batch_execution/batch_tree.h"
#include "export_component/dataset_fixture.h"
#include "batch_execution/launch_manager.h"
#include "main_window/export_manager_page.h"
#include "main_window/launch_manager_page.h"
#include "support/batch_rows.h"
#include "support/main_window_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace vestra;
using namespace vestra::test;

namespace {

using Kind = ExportComponent::StatusKind;

// What the stand-in component was asked and what its jobs say.
struct ComponentLog {
    // Every ExportArguments passed to Export, in call order, including calls refused for want of a
    // connection, since the append comes before that check.
    QList<ExportArguments> calls;
    bool missing = false;   // the library cannot be loaded
    bool connected = true;  // a connection string is stored
    QList<QPair<QString, Kind>> texts; // raised before DONE
    // Count of FakeComponent objects in existence: the constructor adds one and the destructor
    // takes one off, so a test can see that the window let go of its component after DONE.
    int alive = 0;
};

// Arms a job as the component does: the job runs a moment later on this
// thread, raises its texts and then DONE.
class FakeComponent : public ExportComponent {
public:
    // The log is held by reference and must outlive the component; the fixture's own log member
    // does.
    explicit FakeComponent(ComponentLog& log) : m_log(log) { ++m_log.alive; }
    ~FakeComponent() override { --m_log.alive; }

    // Without a connection the failure is raised synchronously and false is returned with no DONE,
    // so the window must restore itself at once. Otherwise the job is armed and true returned.
    bool Export(ExportArguments& args) override
    {
        m_log.calls << args;
        if (!m_log.connected) {
            Status(QStringLiteral("Oracle Database Not Connected!"), Kind::Failure);
            return false;
        }
        // The timer is tied to a member QObject, so destroying the component before the 30 ms pass
        // cancels the call and the lambda's this never dangles. The texts are read when the timer
        // fires, not when Export is called.
        QTimer::singleShot(30, &m_timerOwner, [this] {
            for (const auto& [text, kind] : m_log.texts)
                Status(text, kind);
            Status(QStringLiteral("DONE"), Kind::Done);
        });
        return true;
    }

private:
    ComponentLog& m_log;
    QObject m_timerOwner;
};

// A main window on B1 (runs 1 and 2, run 1 archived), B2 (no polling
// interval, runs 3 and 4 archived) and B3 (run 5, nothing archived), with
// the stand-in component.
struct InfoFixture : MainWindowFixture {
    // page, handlers and tree stay null until start succeeds.
    LaunchManagerPage* page = nullptr;
    LaunchManagerHandlers* handlers = nullptr;
    QTreeWidget* tree = nullptr;
    ComponentLog log;

    // Opens the database, installs this fixture's factory on the page's handlers so jobs started
    // from the launch manager use FakeComponent, seeds the rows and reloads the tree. Returns
    // false on the first failed step, which START reports through failure().
    bool start(Engine engine)
    {
        if (!open(engine))
            return false;
        page = menu->launchManagerPage;
        tree = page->TreeView1;
        handlers = page->findChild<LaunchManagerHandlers*>();
        handlers->exportComponent = factory();
        // The && chain stops at the first insert that fails. B2 is given an empty QString for its
        // polling interval, which load() expects to see as an empty box.
        const bool filled = insertBatchRow(db, "B1") && insertBaselineRun(db, "B1", "1") && insertEventRun(db, "B1", "2")
                            && archiveRun(db, "B1", "1") && insertBatchRow(db, "B2", QString())
                            && insertBaselineRun(db, "B2", "3") && insertEventRun(db, "B2", "4")
                            && archiveRun(db, "B2", "3") && archiveRun(db, "B2", "4") && insertBatchRow(db, "B3")
                            && insertBaselineRun(db, "B3", "5");
        if (!filled)
            return false;
        // The tree is loaded only after seeding, so nodes such as "B2 ==== Batch Completed ===="
        // and "1-Baseline ==== Completed ====" exist for the tests that search for them.
        menu->LoadTreeView1();
        return true;
    }

    ExportComponentFactory factory()
    {
        // Each call makes a new FakeComponent sharing this log. When log.missing is set it writes
        // the load error into error and returns null, which componentMissing expects the window to
        // report. The lambda captures this, so the factory must not outlive the fixture.
        return [this](QString& error) -> std::unique_ptr<ExportComponent> {
            if (log.missing) {
                error = QStringLiteral("Cannot load library VESTRA-Export");
                return nullptr;
            }
            return std::make_unique<FakeComponent>(log);
        };
    }

    // The window of a batch as its opening loads it.
    std::unique_ptr<BatchInfo> window(const QString& nodeText)
    {
        // The window gets the fixture's context and its own factory, not the handlers'. Form_Load
        // is called here because window() shows it also resets the export options.
        auto info = std::make_unique<BatchInfo>(ctx, nodeText, factory());
        info->Form_Load();
        return info;
    }
};

// Declares the fixture in the test function's scope, so it lives until the test returns; QVERIFY2
// returns from the test when start fails.
#define START(f, engine)                                                                                               \
    InfoFixture f;                                                                                                     \
    QVERIFY2(f.start(engine), qPrintable(f.failure()))

void waitForDone(BatchInfo& info)
{
    // QTRY spins the event loop, so the fake's 30 ms timer can fire. It polls for up to 60 s.
    QTRY_VERIFY_WITH_TIMEOUT(!info.jobPending(), 60000);
}

// Passes the real component's texts on to the window and records what its
// label shows after each.
struct LabelSpy {
    // Set once the BatchInfo exists, before any job, because each status reads its label.
    BatchInfo* info = nullptr;
    QStringList shown;
    QList<ExportArguments> calls;
};

class SpyComponent : public ExportComponent {
public:
    // Replaces the inner component's Status callback. Each status is passed to the wrapper's own
    // Status, if one is set, and only then is the label read. A text is recorded only when it is
    // non-empty and differs from the last one, so statuses that leave the label unchanged add
    // nothing.
    SpyComponent(std::unique_ptr<ExportComponent> inner, LabelSpy& spy) : m_inner(std::move(inner)), m_spy(spy)
    {
        m_inner->Status = [this](const QString& message, Kind kind) {
            if (Status)
                Status(message, kind);
            // Read after forwarding, so this is the label as the window left it after handling the
            // status.
            const QString text = m_spy.info->ExportStatus->text();
            if (!text.isEmpty() && (m_spy.shown.isEmpty() || m_spy.shown.last() != text))
                m_spy.shown << text;
        };
    }
    bool Export(ExportArguments& args) override
    {
        // Recorded before delegating, so a call the inner component refuses still counts;
        // componentNotConnected relies on this.
        m_spy.calls << args;
        return m_inner->Export(args);
    }

private:
    std::unique_ptr<ExportComponent> m_inner;
    LabelSpy& m_spy;
};

// The window on batch B9 of the dataset fixture, driving the component
// library as the program loads it.
struct RealFixture : ComponentFixture {
    LabelSpy spy;
    std::unique_ptr<BatchInfo> info;

    // Opens the library database and seeds batch B9, then builds the window with a factory that
    // loads the component from the directory of componentLibraryPath and wraps what it makes. It
    // succeeds only if Form_Load put B9 in the batch ID box.
    bool start(Engine engine)
    {
        if (!open(engine) || !seedDatasetBatch(library.db))
            return false;
        const ExportComponentFactory loaded = LoadedExportComponent(QFileInfo(componentLibraryPath()).path());
        info = std::make_unique<BatchInfo>(library.ctx, QStringLiteral("B9"),
                                           [this, loaded](QString& error) -> std::unique_ptr<ExportComponent> {
                                               std::unique_ptr<ExportComponent> made = loaded(error);
                                               // A failed load passes null on to the window, with
                                               // error as the library left it.
                                               if (!made)
                                                   return nullptr;
                                               return std::make_unique<SpyComponent>(std::move(made), spy);
                                           });
        // Linked before Form_Load and before any job can raise a status.
        spy.info = info.get();
        info->Form_Load();
        return info->txtBatchID->text() == QStringLiteral("B9");
    }
};

// Without a configured PostgreSQL server the PostgreSQL rows fail instead of being skipped. A
// failed start reports the library database's last error.
#define START_REAL(f, engine)                                                                                          \
    if ((engine) == vestra::Engine::PostgreSQL && !vestra::test::postgresConfigured())                                 \
        QFAIL("VESTRA_TEST_PG is not set: scripts/test starts the PostgreSQL test server");                          \
    RealFixture f;                                                                                                     \
    QVERIFY2(f.start(engine), qPrintable(f.library.db.lastError().text))

} // namespace

class TestBatchInfo : public QObject {
    Q_OBJECT
private slots:
    void opening_data();
    void opening();
    void window();
    void load_data();
    void load();
    void deleteResults();
    void exportDatasets();
    void importResults();
    void statusTexts();
    void oneJobAtATime();
    void componentMissing();
    void refusedWhileExecuting();
    void componentExport_data();
    void componentExport();
    void componentDeleteAndImport_data();
    void componentDeleteAndImport();
    void componentNotConnected();
    void readCutShort_data();
    void readCutShort();
};

// Seven nodes, each tried once with the open button and once with a right-press. Only the two
// batch nodes, with or without the completed mark, open a dialog, and it shows the ID without the
// mark.
void TestBatchInfo::opening_data()
{
    QTest::addColumn<QString>("node"); // empty: no node selected
    QTest::addColumn<bool>("rightButton");
    QTest::addColumn<QString>("opened"); // the batch shown; empty: nothing opens
    for (const bool right : {false, true}) {
        const QString how = right ? QStringLiteral("right button: ") : QStringLiteral("button: ");
        QTest::newRow(qPrintable(how + "batch")) << "B1" << right << "B1";
        QTest::newRow(qPrintable(how + "completed batch")) << "B2 ==== Batch Completed ====" << right << "B2";
        QTest::newRow(qPrintable(how + "root")) << "List of Batches:" << right << "";
        QTest::newRow(qPrintable(how + "no node")) << "" << right << "";
        QTest::newRow(qPrintable(how + "run node")) << "2-EVENT" << right << "";
        QTest::newRow(qPrintable(how + "archived run node")) << "1-Baseline ==== Completed ====" << right << "";
        QTest::newRow(qPrintable(how + "leaf")) << "Pattern ID: PAT1" << right << "";
    }
}

void TestBatchInfo::opening()
{
    QFETCH(QString, node);
    QFETCH(bool, rightButton);
    QFETCH(QString, opened);
    START(f, Engine::SQLite);
    QTreeWidgetItem* item = nullptr;
    if (!node.isEmpty()) {
        const QList<QTreeWidgetItem*> found = f.tree->findItems(node, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY2(!found.isEmpty(), qPrintable(node));
        item = found.first();
    }
    // For the no-node row, item stays null and this clears the selection.
    f.tree->setCurrentItem(item);

    QString shown;
    bool modal = false;
    QObject watch;
    // The callback is tied to watch. It records the batch ID and modality of the dialog that opens
    // and then closes it, so the modal loop ends and the test goes on.
    onNextModal(&watch, [&](QDialog* dialog) {
        auto* info = qobject_cast<BatchInfo*>(dialog);
        if (info) {
            shown = info->txtBatchID->text();
            modal = info->isModal();
        }
        dialog->close();
    });
    if (rightButton) {
        // The press first selects the node under the pointer, whatever node
        // was selected before; below the last node nothing is selected.
        f.page->show();
        // Expanding puts the item on screen for the press; collapsing leaves empty space below the
        // last top-level node for the no-node row.
        if (item)
            f.tree->expandAll();
        else
            f.tree->collapseAll();
        // B3 is selected first, so the check after the press proves the press replaced the earlier
        // selection. In the no-node row the selection is cleared instead.
        f.tree->setCurrentItem(item ? f.tree->findItems("B3", Qt::MatchExactly | Qt::MatchRecursive).first() : nullptr);
        // By default the press lands 5 px from the left and 2 px above the viewport's bottom,
        // below every collapsed row.
        QPoint at(5, f.tree->viewport()->height() - 2);
        if (item) {
            f.tree->scrollToItem(item);
            at = f.tree->visualItemRect(item).center();
        }
        // Guards the geometry: the press must land on the item, or on no item at all.
        QVERIFY(f.tree->itemAt(at) == item);
        QTest::mousePress(f.tree->viewport(), Qt::RightButton, {}, at);
        QCOMPARE(f.tree->currentItem(), item);
    } else {
        // The test enables the button itself, so the handler runs for every node, including those
        // that open nothing.
        f.page->OpenBatchButton->setEnabled(true);
        f.page->OpenBatchButton->click();
    }
    QCOMPARE(shown, opened);
    // The dialog must be modal whenever it opens. No row, not even the ones that open nothing, may
    // raise a message.
    QCOMPARE(modal, !opened.isEmpty());
    QCOMPARE(f.dialogs.messages(), QStringList{});
}

// Checks that the dialog has a fixed size and no minimize or maximize buttons, its captions, its
// read-only boxes, a hidden empty status label and the option defaults.
void TestBatchInfo::window()
{
    START(f, Engine::SQLite);
    const auto info = f.window("B1");
    QCOMPARE(info->windowTitle(), QStringLiteral("Batch Information"));
    QCOMPARE(info->minimumSize(), info->maximumSize());
    QVERIFY(!(info->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(info->DeleteResults->text(), QStringLiteral("&Delete Results"));
    QCOMPARE(info->ExportSamplesButton->text(), QStringLiteral("&Export Datasets"));
    QCOMPARE(info->ImportResultsButton->text(), QStringLiteral("&Import Results"));
    QCOMPARE(info->bTimeSeries->text(), QStringLiteral("Time-series format (uncheck = parameter format)"));
    QCOMPARE(info->b12HrFormat->text(), QStringLiteral("Timesteps in 12-hour format (uncheck = 24-hour format)"));
    QCOMPARE(info->bEventStatus->text(), QStringLiteral("Include event status (uncheck = exclude event status)"));
    QCOMPARE(info->bExportBaseline->text(),
             QStringLiteral("Export baseline dataset (uncheck = exclude baseline dataset)"));
    QStringList labels;
    for (const QLabel* label : info->findChildren<QLabel*>())
        labels << label->text();
    for (const char* caption : {"Batch ID:", "Location ID:", "Configuration ID:", "Start Date:", "End Date:",
                                "Polling Interval:", "Select Export Options"})
        QVERIFY2(labels.contains(QString::fromLatin1(caption)), caption);
    for (const QLineEdit* box : {info->txtBatchID, info->txtLocationID, info->txtConfigurationID, info->txtStartDate,
                                 info->txtEndDate, info->txtPollRate})
        QVERIFY(box->isReadOnly());
    QVERIFY(info->ExportStatus->isHidden());
    QCOMPARE(info->ExportStatus->text(), QString());

    // The check boxes are back at their defaults at every load.
    info->bTimeSeries->setChecked(false);
    info->b12HrFormat->setChecked(false);
    info->bEventStatus->setChecked(false);
    info->bExportBaseline->setChecked(true);
    info->Form_Load();
    QVERIFY(info->bTimeSeries->isChecked());
    QVERIFY(info->b12HrFormat->isChecked());
    QVERIFY(info->bEventStatus->isChecked());
    QVERIFY(!info->bExportBaseline->isChecked());
}

void TestBatchInfo::load_data()
{
    addEngineRows();
}

// Runs once for each engine row from addEngineRows.
void TestBatchInfo::load()
{
    QFETCH(Engine, engine);
    START(f, engine);
    const auto b1 = f.window("B1");
    QCOMPARE(b1->txtBatchID->text(), QStringLiteral("B1"));
    QCOMPARE(b1->txtLocationID->text(), QStringLiteral("L1"));
    QCOMPARE(b1->txtConfigurationID->text(), QStringLiteral("Setpoint Algorithm"));
    // Both dates whole, in the program's own form, a midnight time included.
    QCOMPARE(b1->txtStartDate->text(), QStringLiteral("03/07/2010 12:00 am"));
    QCOMPARE(b1->txtEndDate->text(), QStringLiteral("03/08/2010 12:00 am"));
    QCOMPARE(b1->txtPollRate->text(), QStringLiteral("2"));
    // The new end date is bound as a QDateTime; after the reload it reads 03/14/2006 11:59 pm, the
    // 12-hour form with a lower-case suffix.
    QVERIFY(f.db.exec(QStringLiteral("UPDATE ANALYSIS_BATCHES SET END_DATE = ? WHERE BATCH_ID = 'B1'"),
                      {QDateTime(QDate(2006, 3, 14), QTime(23, 59))}));
    b1->Form_Load();
    QCOMPARE(b1->txtEndDate->text(), QStringLiteral("03/14/2006 11:59 pm"));
    b1->show();
    for (QLineEdit* box : {b1->txtStartDate, b1->txtEndDate}) {
        // With the cursor after the last character, the first is still in view:
        // the box does not scroll, the text is shown whole.
        box->setCursorPosition(int(box->text().size()));
        // Rendering the box makes its horizontal scroll follow the cursor before the position
        // check.
        box->grab();
        // A point 3 px inside the left edge maps to position 0 only if the first character is
        // still in view.
        QVERIFY2(box->cursorPositionAt(QPoint(box->contentsRect().left() + 3, box->height() / 2)) == 0,
                 qPrintable(box->text()));
    }

    // The completed mark is stripped from the node text, and B2's empty polling interval leaves
    // its box empty.
    const auto b2 = f.window("B2 ==== Batch Completed ====");
    QCOMPARE(b2->txtBatchID->text(), QStringLiteral("B2"));
    QCOMPARE(b2->txtPollRate->text(), QString());

    // A quote in a node's text is a value like any other.
    const auto odd = f.window("B1' OR '1'='1");
    // No batch has this literal ID, so the boxes stay empty and no message is raised.
    QCOMPARE(odd->txtBatchID->text(), QString());
    QCOMPARE(f.dialogs.messages(), QStringList{});
}

// Covers three paths: nothing archived, No to the warning, and Yes.
void TestBatchInfo::deleteResults()
{
    START(f, Engine::SQLite);
    // Nothing archived: the message alone, no job.
    const auto b3 = f.window("B3");
    b3->DeleteResults->click();
    QCOMPARE(f.dialogs.messages(), QStringList{"No Result is Found for the Batch B3, Deletion is aborted"});
    QCOMPARE(f.dialogs.entries()[0].icon, Icon::None);
    QCOMPARE(f.dialogs.entries()[0].title, kProgramTitle);
    QVERIFY(f.log.calls.isEmpty());
    // Even with no job, the click makes the status label visible.
    QVERIFY(!b3->ExportStatus->isHidden());

    // No to the warning.
    f.dialogs.clear();
    const auto b1 = f.window("B1");
    // The answer is queued before the click and is given to the next question.
    f.dialogs.answer(Answer::No);
    b1->DeleteResults->click();
    const QString warning = "Warning: By choosing yes, the existing results for the batch B1 will be deleted and there "
                            "is no way to undo the deletion";
    QCOMPARE(f.dialogs.messages(), (QStringList{warning, "Delete aborted"}));
    QCOMPARE(f.dialogs.entries()[0].buttons, Buttons::YesNo);
    QVERIFY(f.log.calls.isEmpty());

    // Yes: the job for the batch.
    f.dialogs.clear();
    f.dialogs.answer(Answer::Yes);
    b1->DeleteResults->click();
    QCOMPARE(f.log.calls.size(), 1);
    const ExportArguments& a = f.log.calls[0];
    QCOMPARE(a.ExportType, QStringLiteral("DELETE RESULTS DATASETS"));
    QCOMPARE(a.Locations, QStringLiteral("B1"));
    QCOMPARE(a.Dirname, QString());
    // A delete carries only its type and the batch ID: no folder, all flags false and a zero
    // threshold.
    QVERIFY(!a.DataFormat && !a.DateTimeFormat && !a.BaselineExport && !a.EventStatus && !a.overwrite_flag);
    QCOMPARE(a.Threshold, 0.0);
    waitForDone(*b1);
    QCOMPARE(b1->ExportStatus->text(), QStringLiteral("DONE"));
    // After DONE the window releases its component: none is alive and SubProc is empty.
    QTRY_COMPARE_WITH_TIMEOUT(f.log.alive, 0, 60000);
    QVERIFY(!b1->SubProc);
}

void TestBatchInfo::exportDatasets()
{
    START(f, Engine::SQLite);
    const auto info = f.window("B1");
    // A cancelled folder choice: the label visible and empty, no job.
    info->ExportStatus->setText("left from before");
    info->ExportSamplesButton->click();
    QCOMPARE(f.dialogs.entries().size(), 1);
    QCOMPARE(f.dialogs.entries()[0].kind, RecordingDialogs::Kind::Folder);
    QCOMPARE(f.dialogs.entries()[0].title, QStringLiteral("Select Output Folder"));
    QVERIFY(!info->ExportStatus->isHidden());
    QCOMPARE(info->ExportStatus->text(), QString());
    QVERIFY(f.log.calls.isEmpty());

    // The boxes as they stand.
    info->bTimeSeries->setChecked(false);
    info->bExportBaseline->setChecked(true);
    // With the boxes as they now stand: time-series off gives DataFormat false; 12-hour, left at
    // its default, gives DateTimeFormat true; baseline ticked gives BaselineExport true; event
    // status, at its default, gives EventStatus true.
    f.dialogs.reply(f.dir->path());
    info->ExportSamplesButton->click();
    QCOMPARE(f.log.calls.size(), 1);
    const ExportArguments& a = f.log.calls[0];
    QCOMPARE(a.ExportType, QStringLiteral("EXPORT TEST DATASETS"));
    QCOMPARE(a.Dirname, f.dir->path());
    QCOMPARE(a.Locations, QStringLiteral("B1"));
    QCOMPARE(a.StartDate, QString());
    QCOMPARE(a.EndDate, QString());
    QVERIFY(!a.DataFormat);
    QVERIFY(a.DateTimeFormat);
    QVERIFY(a.BaselineExport);
    QVERIFY(a.EventStatus);
    QCOMPARE(a.Threshold, 0.0);
    QVERIFY(!a.overwrite_flag);
    // Waiting lets the armed timer finish before the fixture is torn down.
    waitForDone(*info);
}

void TestBatchInfo::importResults()
{
    START(f, Engine::SQLite);
    const QString notice = QStringLiteral(
        "EDS results and format should be validated prior to import.  VESTRA analyses could be invalid if the format "
        "is incorrect or if timesteps in these files do not match those in the exported datasets.  Refer to User\u2019s "
        "Guide for required file format.");
    // Cancel at the first box changes nothing.
    const auto b3 = f.window("B3");
    b3->ExportStatus->setText("left from before");
    // Cancel at the notice leaves the label's earlier text in place and starts no job.
    f.dialogs.answer(Answer::Cancel);
    b3->ImportResultsButton->click();
    QCOMPARE(f.dialogs.messages(), QStringList{notice});
    QCOMPARE(f.dialogs.entries()[0].title, QStringLiteral("Import EDS Results"));
    QCOMPARE(f.dialogs.entries()[0].buttons, Buttons::OkCancel);
    QCOMPARE(b3->ExportStatus->text(), QStringLiteral("left from before"));
    QVERIFY(f.log.calls.isEmpty());

    // Nothing archived: no question, no overwrite.
    f.dialogs.clear();
    // Only a folder reply is queued; the notice still lets the import go ahead, and since B3 has
    // nothing archived no overwrite question follows.
    f.dialogs.reply(f.dir->path());
    b3->ImportResultsButton->click();
    QCOMPARE(f.dialogs.messages(), QStringList{notice});
    QCOMPARE(f.log.calls.size(), 1);
    QCOMPARE(f.log.calls[0].ExportType, QStringLiteral("IMPORT RESULTS DATASETS"));
    QCOMPARE(f.log.calls[0].Dirname, f.dir->path());
    QCOMPARE(f.log.calls[0].Locations, QStringLiteral("B3"));
    QVERIFY(!f.log.calls[0].overwrite_flag);
    QVERIFY(!f.log.calls[0].DataFormat && !f.log.calls[0].DateTimeFormat && !f.log.calls[0].EventStatus);
    // The job archives the batch's run, as the component's import does: after
    // its DONE both batch trees show the batch with its results.
    QVERIFY(archiveRun(f.db, "B3", "5"));
    waitForDone(*b3);
    QTreeWidget* results = f.menu->exportManagerPage->TreeView2;
    // The launch tree shows B3 with kBatchCompletedMark appended, and the export manager's
    // TreeView2 lists B3.
    QTRY_VERIFY_WITH_TIMEOUT(!f.tree->findItems("B3" + kBatchCompletedMark, Qt::MatchExactly | Qt::MatchRecursive).isEmpty(),
                             60000);
    QTRY_VERIFY_WITH_TIMEOUT(!results->findItems("B3", Qt::MatchExactly | Qt::MatchRecursive).isEmpty(), 60000);

    // Archived rows: Yes overwrites, No skips.
    for (const Answer answer : {Answer::Yes, Answer::No}) {
        f.dialogs.clear();
        const auto b1 = f.window("B1");
        f.dialogs.answer(Answer::Ok);
        f.dialogs.reply(f.dir->path());
        f.dialogs.answer(answer);
        b1->ImportResultsButton->click();
        QCOMPARE(f.dialogs.messages(),
                 (QStringList{notice, "Results found in the database for some runs in the Batch: B1, do you want to "
                                      "OVERWRITE it with the import CSV? (NO=SKIP) Warning: By choosing yes, the "
                                      "existing results for the batch B1 will be deleted and there is no way to undo "
                                      "the deletion"}));
        QCOMPARE(f.log.calls.last().overwrite_flag, answer == Answer::Yes);
        waitForDone(*b1);
    }
}

void TestBatchInfo::statusTexts()
{
    START(f, Engine::SQLite);
    const auto info = f.window("B1");
    // Progress shown only with one of the three words; a text that is almost
    // DONE is no end.
    f.log.texts = {{"Exporting Run: 1", Kind::Progress},
                   {"Batch results datasets imported.", Kind::Success},
                   {"DONE ", Kind::Progress}};
    f.dialogs.reply(f.dir->path());
    info->ExportSamplesButton->click();
    // All three buttons are disabled as soon as the job is armed.
    QVERIFY(!info->DeleteResults->isEnabled());
    QVERIFY(!info->ExportSamplesButton->isEnabled());
    QVERIFY(!info->ImportResultsButton->isEnabled());
    waitForDone(*info);
    QCOMPARE(info->ExportStatus->text(), QStringLiteral("DONE"));
    QVERIFY(info->DeleteResults->isEnabled() && info->ExportSamplesButton->isEnabled()
            && info->ImportResultsButton->isEnabled());

    // A failure stays in view after DONE, whatever its words.
    f.log.texts = {{"Importing Run: 1", Kind::Progress}, {"The file cannot be read.", Kind::Failure}};
    f.dialogs.answer(Answer::Ok);
    f.dialogs.reply(f.dir->path());
    info->ImportResultsButton->click();
    waitForDone(*info);
    QCOMPARE(info->ExportStatus->text(), QStringLiteral("The file cannot be read."));

    // No connection stored: the buttons come back at once, the text stays.
    f.log.connected = false;
    f.dialogs.reply(f.dir->path());
    info->ExportSamplesButton->click();
    QVERIFY(!info->jobPending());
    QVERIFY(info->ExportSamplesButton->isEnabled());
    QCOMPARE(info->ExportStatus->text(), QStringLiteral("Oracle Database Not Connected!"));
}

void TestBatchInfo::oneJobAtATime()
{
    START(f, Engine::SQLite);
    const auto info = f.window("B1");
    info->show();
    f.dialogs.reply(f.dir->path());
    info->ExportSamplesButton->click();
    QVERIFY(info->jobPending());
    // Neither a second command nor the close box while the job is armed.
    info->ImportResultsButton_Click();
    info->close();
    QVERIFY(info->isVisible());
    QCOMPARE(f.log.calls.size(), 1);
    // The one entry is the export's folder choice, so the import's notice was never shown.
    QCOMPARE(f.dialogs.entries().size(), 1);
    waitForDone(*info);
    // Once the job is done, close is honoured.
    info->close();
    QVERIFY(!info->isVisible());
}

// With no component to load, each command reports the load error in an Information box titled for
// that command, and no job is left pending. Answers are queued so every command reaches the point
// where it makes a component.
void TestBatchInfo::componentMissing()
{
    START(f, Engine::SQLite);
    f.log.missing = true;
    const auto info = f.window("B1");
    f.dialogs.answer(Answer::Yes);
    info->DeleteResults->click();
    f.dialogs.reply(f.dir->path());
    info->ExportSamplesButton->click();
    f.dialogs.answer(Answer::Ok);
    f.dialogs.reply(f.dir->path());
    f.dialogs.answer(Answer::No);
    info->ImportResultsButton->click();
    QStringList titles;
    for (const RecordingDialogs::Entry& e : f.dialogs.entries())
        if (e.kind == RecordingDialogs::Kind::Message && e.text == "Cannot load library VESTRA-Export") {
            QCOMPARE(e.icon, Icon::Information);
            titles << e.title;
        }
    QCOMPARE(titles, (QStringList{"Delete Results Datasets", "Export Test Datasets", "Results data Import"}));
    QVERIFY(!info->jobPending());
    QVERIFY(info->ExportSamplesButton->isEnabled());
}

void TestBatchInfo::refusedWhileExecuting()
{
    START(f, Engine::SQLite);
    const auto info = f.window("B1");
    // While a batch executes, every command is refused with the same text. The loop checks that
    // each entry has that text, so no confirmation or folder dialog came before the refusal.
    f.ctx.batchExecuting = true;
    info->DeleteResults->click();
    info->ExportSamplesButton->click();
    info->ImportResultsButton->click();
    QStringList titles;
    for (const RecordingDialogs::Entry& e : f.dialogs.entries()) {
        QCOMPARE(e.text, QStringLiteral("A batch is executing.  Try again when it has finished."));
        titles << e.title;
    }
    QCOMPARE(titles, (QStringList{"Delete Results Datasets", "Export Test Datasets", "Results data Import"}));
    QVERIFY(f.log.calls.isEmpty());
}

void TestBatchInfo::componentExport_data()
{
    addEngineRows();
}

// Uses the loaded library on B9 for each engine. The expected list is the label's sequence: one
// progress text per run, the success text and DONE.
void TestBatchInfo::componentExport()
{
    QFETCH(Engine, engine);
    START_REAL(f, engine);
    const QString out = f.library.dir->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    f.library.dialogs.reply(out);
    f.info->ExportSamplesButton->click();
    // Disabled right after the click, before any status arrives.
    QVERIFY(!f.info->ExportSamplesButton->isEnabled());
    waitForDone(*f.info);
    QCOMPARE(f.spy.shown, (QStringList{"Exporting Run: 9", "Exporting Run: 10", "Exporting Run: 11",
                                       "Batch test datasets exported.  Filename = Run_<Run ID>_Dataset.csv", "DONE"}));
    QVERIFY(f.info->ExportSamplesButton->isEnabled());
    QVERIFY(QFile::exists(out + "/Run_10_Dataset.csv"));
    QVERIFY(QFile::exists(out + "/Run_11_Dataset.csv"));
    QVERIFY(!QFile::exists(out + "/Run_9_Dataset.csv")); // the baseline only when ticked
    QCOMPARE(f.library.dialogs.messages(), QStringList{});
}

void TestBatchInfo::componentDeleteAndImport_data()
{
    addEngineRows();
}

void TestBatchInfo::componentDeleteAndImport()
{
    QFETCH(Engine, engine);
    START_REAL(f, engine);
    Database& db = f.library.db;
    // Archiving runs 10 and 11 gives B9 four rows across the two archive tables, and B1 gets two
    // rows from run 2. rows() sums both tables' counts.
    QVERIFY(archiveRun(db, "B9", "10") && archiveRun(db, "B9", "11"));
    QVERIFY(insertBatchRow(db, "B1") && insertEventRun(db, "B1", "2") && archiveRun(db, "B1", "2"));
    const auto rows = [&](const QString& batch) {
        return scalar(db, "SELECT COUNT(*) FROM ANALYSIS_RESULTS_ARCHIVE WHERE BATCH_ID = ?", {batch})
               + scalar(db, "SELECT COUNT(*) FROM PARAMETER_TYPE_RESULTS_ARCHIVE WHERE BATCH_ID = ?", {batch});
    };

    // An import from a folder without result files fails, and says so after DONE.
    f.library.dialogs.answer(Answer::Ok);
    f.library.dialogs.reply(f.folder());
    f.library.dialogs.answer(Answer::No);
    f.info->ImportResultsButton->click();
    waitForDone(*f.info);
    QCOMPARE(f.info->ExportStatus->text(), QStringLiteral("No files for Runs in this Batch were found!"));
    QCOMPARE(rows("B9"), 4);

    // Deletion: the batch's rows go, the other batch's stay.
    f.spy.shown.clear();
    f.library.dialogs.answer(Answer::Yes);
    f.info->DeleteResults->click();
    waitForDone(*f.info);
    QCOMPARE(f.spy.shown.last(), QStringLiteral("DONE"));
    QCOMPARE(rows("B9"), 0);
    // Deleting B9 removes only B9's rows; B1 keeps its two.
    QCOMPARE(rows("B1"), 2);
}

void TestBatchInfo::componentNotConnected()
{
    START_REAL(f, Engine::SQLite);
    // Clearing the stored connection string makes the loaded component refuse the export
    // synchronously, and the window comes back at once with every button enabled.
    f.setSetting(QStringLiteral("OracleConnectString"), QString());
    f.library.dialogs.reply(f.folder());
    f.info->ExportSamplesButton->click();
    QVERIFY(!f.info->jobPending());
    QVERIFY(f.info->DeleteResults->isEnabled() && f.info->ExportSamplesButton->isEnabled()
            && f.info->ImportResultsButton->isEnabled());
    QCOMPARE(f.info->ExportStatus->text(), QStringLiteral("Oracle Database Not Connected!"));
    QCOMPARE(f.spy.calls.size(), 1);
}

// A read of the batch that ends early is told in the window's box: the batch
// is not taken for one without a row, nor shown from a row not read.
void TestBatchInfo::readCutShort_data()
{
    // The statement text names the query to cut; opens says whether the dialog still opens.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("opens");
    // Here the properties query is cut: the batch exists, so the dialog opens, but with an empty
    // ID box.
    QTest::newRow("the batch's properties") << "SELECT BATCH_ID, LOCATION_ID" << true;
    // Here the existence check is cut, so nothing opens.
    QTest::newRow("the check before opening") << "SELECT BATCH_ID FROM ANALYSIS_BATCHES" << false;
}

void TestBatchInfo::readCutShort()
{
    QFETCH(QString, statement);
    QFETCH(bool, opens);
    START(f, Engine::SQLite);
    f.tree->setCurrentItem(f.tree->findItems("B1", Qt::MatchExactly | Qt::MatchRecursive).first());
    bool opened = false;
    QString shown;
    QObject watch;
    onNextModal(&watch, [&](QDialog* dialog) {
        opened = true;
        if (auto* info = qobject_cast<BatchInfo*>(dialog))
            shown = info->txtBatchID->text();
        dialog->close();
    });
    {
        // The cut lasts only for this block; the checks after it run on normal reads.
        const CutReads cut(statement, 0);
        QString error;
        // ReadBatchProperties returns no value and the cut-short text only when its own query is
        // cut; when the opening check is cut, it reads B1 in full with no error.
        QCOMPARE(ReadBatchProperties(f.db, QStringLiteral("B1"), error).has_value(), !opens);
        QCOMPARE(error, opens ? kReadCutShortText : QString());
        f.page->OpenBatchButton->setEnabled(true);
        f.page->OpenBatchButton->click();
    }
    // Either way exactly one message is raised, titled "Load Progress Log", and the ID box is
    // never filled from a row that was not read.
    QCOMPARE(f.dialogs.messages(), QStringList{kReadCutShortText});
    QCOMPARE(f.dialogs.entries().first().title, QStringLiteral("Load Progress Log"));
    QCOMPARE(opened, opens);
    QCOMPARE(shown, QString());
}

// QTEST_MAIN creates the application and runs the private slots; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestBatchInfo)
#include "test_batch_info.moc"
