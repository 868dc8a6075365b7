/*
 * Tests the main window's keyboard handling: Alt shortcuts, jumps to entry boxes, the log check
 * box, Tab and Ctrl+Tab moves between pages, and Tab without a database connection. Each test uses
 * START to build a KeysFixture, which opens the window on a fresh SQLite database. The fixture
 * records, by object name, every button click, three menu actions and the File and Help menus
 * opening, all into `ran`. A repeating timer closes any modal window or popup, so commands that
 * open windows return to the test. The tests show a page, send keys to the focused widget, and
 * compare `ran`, the current page, the focus and the recorded dialogs.
 */
#include "app/main_window_factory.h"
#include "batch_execution/launch_manager.h"
#include "export_manager/export_fixture.h"
#include "main_window/batch_manager_page.h"
#include "main_window/eds_configuration_page.h"
#include "main_window/export_manager_page.h"
#include "main_window/keyboard_navigation.h"
#include "main_window/launch_manager_page.h"
#include "main_window/location_manager_page.h"
#include "support/batch_rows.h"
#include "support/main_window_fixture.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace vestra;
using namespace vestra::test;

namespace {

// A main window with its handlers, shown and active, on a fresh database. The
// windows the commands open are closed as soon as they show, and the clicks of
// the window's buttons and the menu commands are recorded by object name.
struct KeysFixture : MainWindowFixture {
    // Object names in the order their clicks, triggers or menu openings happened.
    QStringList ran;
    QTimer* closer = nullptr;

    bool start()
    {
        // On failure START reports failure(), which the base fixture fills.
        if (!open(Engine::SQLite))
            return false;
        ctx.programFolder = dir->path();
        ctx.systemStatus = menu->launchManagerPage->SystemStatus;
        // Only buttons that exist at start are hooked, because findChildren runs once here.
        for (QAbstractButton* button : menu->findChildren<QAbstractButton*>())
            QObject::connect(button, &QAbstractButton::clicked, menu.get(),
                             [this, button] { ran << button->objectName(); });
        for (QAction* action : {menu->mnuAdd, menu->mnuEdit, menu->mnuView})
            QObject::connect(action, &QAction::triggered, menu.get(), [this, action] { ran << action->objectName(); });
        for (QMenu* m : {menu->mnuFile, menu->mnuHelp})
            QObject::connect(m, &QMenu::aboutToShow, menu.get(), [this, m] { ran << m->objectName(); });
        closer = new QTimer(menu.get());
        // Checked every 5 ms, so a dialog or popup opened by a command closes almost at once and
        // the key handling can go on.
        QObject::connect(closer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        });
        closer->start(5);
        menu->show();
        // The window must be active for key events and shortcuts to reach it; start returns
        // whether activation happened in time.
        QApplication::setActiveWindow(menu.get());
        return QTest::qWaitForWindowActive(menu.get());
    }

    void showPage(int page) { menu->ScheduleTab->setCurrentIndex(page); }
    QWidget* control(const QString& name) const { return menu->findChild<QWidget*>(name); }
    int page() const { return menu->ScheduleTab->currentIndex(); }
    // Falls back to the window when nothing has focus, so key clicks always have a receiver.
    QWidget* focus() const { return QApplication::focusWidget() ? QApplication::focusWidget() : menu.get(); }

    void click(Qt::Key key, Qt::KeyboardModifiers modifiers) { QTest::keyClick(focus(), key, modifiers); }
    void alt(Qt::Key key) { click(key, Qt::AltModifier); }
};

// Declares fixture `f` and ends the test with the fixture's failure text if start fails.
#define START(f)                                                                                                       \
    KeysFixture f;                                                                                                     \
    QVERIFY2(f.start(), qPrintable(f.failure()))

// Whether the window's focus is on `w` or inside it (an editable list's text
// box); an open list keeps it there.
bool hasFocus(QWidget* w)
{
    // Uses the window's focus widget, so an editable combo box counts as focused while its child
    // line edit holds the focus.
    QWidget* focus = w->window()->focusWidget();
    return focus && (focus == w || w->isAncestorOf(focus));
}

} // namespace

class TestKeyboardNavigation : public QObject {
    Q_OBJECT

private slots:
    // Alt with a letter runs, on key-up, the click of the shown page's button;
    // a letter the page does not name keeps the menu bar's key.
    void altShortcuts_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("ran");
        // Held as int so it can be OR-ed with Shift or Control in the rows below.
        const int alt = Qt::AltModifier;
        auto row = [&](const char* name, int page, Qt::Key key, int modifiers, const QStringList& ran) {
            QTest::newRow(name) << page << int(key) << modifiers << ran;
        };
        row("Location Manager D: Add Parameter", MainMenu::LocationManager, Qt::Key_D, alt, {"AddParametersButton"});
        row("Import Manager D: EDS import", MainMenu::ImportManager, Qt::Key_D, alt, {"EDSImportButton"});
        row("Batch Manager D: end-date calendar", MainMenu::BatchManager, Qt::Key_D, alt, {"EndDateButton"});
        // Extra Shift or Control, no Alt, or a letter no page uses must click nothing.
        row("Alt+Shift+D", MainMenu::LocationManager, Qt::Key_D, alt | Qt::ShiftModifier, {});
        row("Ctrl+Alt+D", MainMenu::LocationManager, Qt::Key_D, alt | Qt::ControlModifier, {});
        row("D without Alt", MainMenu::LocationManager, Qt::Key_D, Qt::NoModifier, {});
        row("Alt+X, no page's letter", MainMenu::LocationManager, Qt::Key_X, alt, {});
        // Rows where the page and the menu bar share a letter expect the page's button. A letter
        // the page lacks goes to the menu bar's action, and a hidden button's letter does nothing.
        row("Location Manager T: the page's filter, not Abou&t", MainMenu::LocationManager, Qt::Key_T, alt,
            {"FilterCriteriaButton2"});
        row("Location Manager A: &Add, not listed", MainMenu::LocationManager, Qt::Key_A, alt, {"mnuAdd"});
        row("Location Manager E: &Edit, not listed", MainMenu::LocationManager, Qt::Key_E, alt, {"mnuEdit"});
        row("EDS Configuration A: the page's button, not &Add", MainMenu::EDSConfiguration, Qt::Key_A, alt,
            {"AddConfigurationButton"});
        row("Launch Manager A: Abort Processing", MainMenu::LaunchManager, Qt::Key_A, alt, {"AbortBatchButton"});
        row("Export Manager T: Filter Criteria", MainMenu::ExportManager, Qt::Key_T, alt, {"FilterCriteriaButton1_0"});
        row("Export Manager M: Remove Filter", MainMenu::ExportManager, Qt::Key_M, alt, {"FilterCriteriaButton1_1"});
        row("Export Manager E: Export Analysis Data, not &Edit", MainMenu::ExportManager, Qt::Key_E, alt,
            {"ExportAnalysisButton"});
        row("Export Manager S: Export Setpoint Sensitivity", MainMenu::ExportManager, Qt::Key_S, alt, {"Command12"});
        row("Import Manager C: Cancel hidden", MainMenu::ImportManager, Qt::Key_C, alt, {});
        row("Export Manager C: Cancel Export hidden", MainMenu::ExportManager, Qt::Key_C, alt, {});
    }

    void altShortcuts()
    {
        QFETCH(int, page);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QStringList, ran);
        START(f);
        f.showPage(page);
        // keyClick sends both press and release. The page must not change, so the shortcut ran on
        // the shown page.
        f.click(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.ran, ran);
        QCOMPARE(f.page(), page);
    }

    // Alt released before the letter: the letter's key-down recorded Alt.
    void altReleasedFirst()
    {
        START(f);
        f.showPage(MainMenu::LocationManager);
        QTest::keyPress(f.focus(), Qt::Key_Alt);
        QTest::keyPress(f.focus(), Qt::Key_D, Qt::AltModifier);
        QTest::keyRelease(f.focus(), Qt::Key_Alt, Qt::AltModifier);
        // Releasing Alt before the letter clicks nothing yet; the letter's key-up then runs the
        // button.
        QCOMPARE(f.ran, QStringList());
        QTest::keyRelease(f.focus(), Qt::Key_D);
        QCOMPARE(f.ran, QStringList{"AddParametersButton"});
        QCOMPARE(f.menu->keyboardNavigation->AltKey, 4);
    }

    void focusEntries_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("opened");
        QTest::newRow("Location Manager M: focus only") << int(MainMenu::LocationManager) << int(Qt::Key_M)
                                                        << "LocationMgrLocationID" << false;
        QTest::newRow("Batch Manager L: location list") << int(MainMenu::BatchManager) << int(Qt::Key_L)
                                                        << "BatchMgrLocationID" << true;
        QTest::newRow("Batch Manager M: first contaminant") << int(MainMenu::BatchManager) << int(Qt::Key_M)
                                                            << "BatchMgrContaminantID1" << true;
        QTest::newRow("EDS Registration D: tool list") << int(MainMenu::EDSRegistration) << int(Qt::Key_D)
                                                       << "EDS_ID" << true;
        QTest::newRow("EDS Configuration G: configurations") << int(MainMenu::EDSConfiguration) << int(Qt::Key_G)
                                                             << "EDSCfgConfigurationID" << true;
    }

    void focusEntries()
    {
        QFETCH(int, page);
        QFETCH(int, key);
        QFETCH(QString, control);
        QFETCH(bool, opened);
        START(f);
        auto* combo = qobject_cast<QComboBox*>(f.control(control));
        QVERIFY(combo);
        // Two items give the list a popup with content to open.
        combo->addItems({"first", "second"});
        f.showPage(page);
        QVERIFY(!hasFocus(combo));
        // The popup closer would race the check.
        f.closer->stop();
        f.alt(Qt::Key(key));
        QVERIFY(hasFocus(combo));
        // Some letters only focus the box; others also open its list.
        QCOMPARE(combo->view()->isVisible(), opened);
        // The timer is stopped, so the popup has to be closed here.
        combo->hidePopup();
        // Moving focus clicks no button and triggers no recorded action.
        QCOMPARE(f.ran, QStringList());
    }

    // Alt+G turns the tick over (greyed counts as clear) and runs the box's
    // click handling: a tick asks for the log folder.
    void logCheckBox_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("afterOne");
        QTest::newRow("clear") << int(Qt::Unchecked) << int(Qt::Checked);
        QTest::newRow("ticked") << int(Qt::Checked) << int(Qt::Unchecked);
        QTest::newRow("greyed") << int(Qt::PartiallyChecked) << int(Qt::Checked);
    }

    void logCheckBox()
    {
        QFETCH(int, state);
        QFETCH(int, afterOne);
        START(f);
        QCheckBox* box = f.menu->launchManagerPage->BatchLog;
        // The state is set before the page shows, so the first Alt+G starts from it.
        box->setCheckState(Qt::CheckState(state));
        f.showPage(MainMenu::LaunchManager);
        QSignalSpy clicks(box, &QCheckBox::clicked);

        f.alt(Qt::Key_G);
        QCOMPARE(int(box->checkState()), afterOne);
        QVERIFY(hasFocus(box));
        QCOMPARE(clicks.size(), 1);
        // Only a press that leaves the box ticked asks for the log folder, which the fixture
        // records as one dialog.
        const int asked = afterOne == Qt::Checked ? 1 : 0;
        QCOMPARE(f.dialogs.entries().size(), asked);

        // For each starting state exactly one of the two presses ticks the box: clear ticks then
        // clears, ticked clears then ticks, greyed ticks then clears. So the dialog total is 1.
        f.alt(Qt::Key_G);
        QCOMPARE(clicks.size(), 2);
        QCOMPARE(f.dialogs.entries().size(), 1);
        // A greyed box comes back clear, not greyed, so its state is not compared.
        if (state != Qt::PartiallyChecked)
            QCOMPARE(int(box->checkState()), state);
    }

    // Alt+E on the Launch Manager executes the selected batch (not "&Edit");
    // pressed again while it executes, with "&Execute Batch" disabled, it
    // starts nothing.
    void executeOnceWhileExecuting()
    {
        START(f);
        // A batch B1 with a baseline run and an event run.
        QVERIFY(insertBatchRow(f.db, "B1") && insertBaselineRun(f.db, "B1", "1") && insertEventRun(f.db, "B1", "2"));
        f.menu->LoadTreeView1();
        LaunchManagerPage* page = f.menu->launchManagerPage;
        auto* handlers = page->findChild<LaunchManagerHandlers*>();
        QVERIFY(handlers);
        int executions = 0;
        bool submitDisabled = false;
        // Replaces the real submission. It counts calls, marks the batch as executing, records
        // whether SubmitButton was disabled, and presses Alt+E again mid-run. Returning false ends
        // the run.
        handlers->submitBatch = [&](const BatchToSubmit&) {
            ++executions;
            f.ctx.batchExecuting = true;
            submitDisabled = !page->SubmitButton->isEnabled();
            f.alt(Qt::Key_E); // let in by one of the runner's yields
            f.ctx.batchExecuting = false;
            return false;
        };
        QTreeWidgetItem* b1 = page->TreeView1->findItems("B1", Qt::MatchExactly | Qt::MatchRecursive).value(0);
        QVERIFY(b1);
        page->TreeView1->setCurrentItem(b1);
        // Emitted by hand so the page reacts as it would to a user's click on B1.
        emit page->TreeView1->itemClicked(b1, 0);
        // Answers queued in order for the questions asked during execution.
        f.dialogs.answer(Answer::Ok);
        f.dialogs.answer(Answer::No);
        f.showPage(MainMenu::LaunchManager);

        f.alt(Qt::Key_E);
        // The nested Alt+E started no second execution, and only the first press clicked
        // SubmitButton.
        QCOMPARE(executions, 1);
        QVERIFY(submitDisabled);
        QCOMPARE(f.ran, QStringList{"SubmitButton"});
    }

    // Alt+D exports what its caption shows; the deletion is "De&lete Results",
    // which asks first.
    void exportManagerKeys()
    {
        START(f);
        QVERIFY(seedBatchLibrary(f.db));
        QVERIFY(addBatch(f.db, "B1") && addRun(f.db, "B1", "1", true) && addRun(f.db, "B1", "2", false)
                && archiveOne(f.db, "B1", "1") && archiveOne(f.db, "B1", "2"));
        // Rebuilds the trees so TreeView2 shows the two archived runs just inserted.
        f.ctx.refreshBatchTrees();
        QTreeWidget& tree = *f.menu->exportManagerPage->TreeView2;
        findNode(tree, "1-Baseline")->setCheckState(0, Qt::Checked);
        findNode(tree, eventRun("2"))->setCheckState(0, Qt::Checked);
        f.showPage(MainMenu::ExportManager);
        const auto archived = [&] { return scalar(f.db, "SELECT COUNT(*) FROM Analysis_Results_Archive"); };

        f.alt(Qt::Key_D);
        // Export leaves both archive rows in place.
        QCOMPARE(f.ran, QStringList{"ExportQueryButton"});
        QCOMPARE(archived(), 2);

        f.ran.clear();
        f.dialogs.clear();
        // Answering No to the Yes/No question must leave both rows.
        f.dialogs.answer(Answer::No);
        f.alt(Qt::Key_L);
        QCOMPARE(f.ran, QStringList{"DeleteResultsButton"});
        QCOMPARE(f.dialogs.entries().size(), 1);
        QCOMPARE(f.dialogs.entries()[0].buttons, Buttons::YesNo);
        QCOMPARE(archived(), 2);

        f.dialogs.clear();
        // With Yes the deletion goes ahead and empties the archive.
        f.dialogs.answer(Answer::Yes);
        f.alt(Qt::Key_L);
        QCOMPARE(archived(), 0);
    }

    // Tab on a page's last control shows the next page, Shift+Tab too;
    // Shift+Tab on a first control shows the previous page; a shown page puts
    // the focus on its heading. Elsewhere Tab moves on as usual.
    void tabWrap_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<int>("shown");
        // An empty `focus` means the heading of the shown page.
        QTest::addColumn<QString>("focus"); // empty: the shown page's heading
        auto row = [](const char* name, int page, const char* control, bool shift, int shown, const char* focus = "") {
            QTest::newRow(name) << page << control << shift << shown << focus;
        };
        row("Export Analysis Data, Tab", MainMenu::ExportManager, "ExportAnalysisButton", false,
            MainMenu::LocationManager);
        row("Export Analysis Data, Shift+Tab", MainMenu::ExportManager, "ExportAnalysisButton", true,
            MainMenu::LocationManager);
        row("Export Setpoint Sensitivity, Tab", MainMenu::ExportManager, "Command12", false, MainMenu::ExportManager,
            "ExportAnalysisButton");
        row("location list, Shift+Tab", MainMenu::LocationManager, "LocationMgrLocationID", true,
            MainMenu::ExportManager);
        row("Edit Parameter, Tab", MainMenu::LocationManager, "EditParameterButton", false, MainMenu::EDSRegistration);
        row("Edit Parameter, Shift+Tab", MainMenu::LocationManager, "EditParameterButton", true,
            MainMenu::EDSRegistration);
        row("EDS tool list, Shift+Tab", MainMenu::EDSRegistration, "EDS_ID", true, MainMenu::LocationManager);
        row("Edit Variable Properties, Tab", MainMenu::EDSRegistration, "EditVarsButton", false,
            MainMenu::EDSConfiguration);
        row("EDS Configuration tool, Shift+Tab", MainMenu::EDSConfiguration, "EDS_Tool", true,
            MainMenu::EDSRegistration);
        row("Edit Variable Value, Tab", MainMenu::EDSConfiguration, "EditVariableButton", false,
            MainMenu::ImportManager);
        row("Import Event Simulation Properties, Tab", MainMenu::ImportManager, "DataAnalysisImportButton", false,
            MainMenu::BatchManager);
        row("Batch Properties, Shift+Tab", MainMenu::BatchManager, "Text3", true, MainMenu::ImportManager);
        row("run count, Tab", MainMenu::BatchManager, "NumberOfRuns", false, MainMenu::LaunchManager);
        row("result tree, Shift+Tab", MainMenu::ExportManager, "TreeView2", true, MainMenu::LaunchManager);
        row("location list, Tab moves on", MainMenu::LocationManager, "LocationMgrLocationID", false,
            MainMenu::LocationManager, "lstParameters");
        row("Batch Properties, Tab moves on", MainMenu::BatchManager, "Text3", false, MainMenu::BatchManager,
            "BatchMgrBatchID");
        row("Create Batch/Runs, Tab to the run count", MainMenu::BatchManager, "CreateBatchRunsButton", false,
            MainMenu::BatchManager, "NumberOfRuns");
        row("Launch Manager tree, Tab moves on", MainMenu::LaunchManager, "TreeView1", false, MainMenu::LaunchManager,
            "txtBatchID");
        row("Launch Manager tree, Shift+Tab moves back to the heading", MainMenu::LaunchManager, "TreeView1", true,
            MainMenu::LaunchManager);
    }

    void tabWrap()
    {
        QFETCH(int, page);
        QFETCH(QString, control);
        QFETCH(bool, shift);
        QFETCH(int, shown);
        QFETCH(QString, focus);
        START(f);
        f.showPage(page);
        QWidget* start = f.control(control);
        QVERIFY2(start, qPrintable(control));
        // TabFocusReason gives the control focus as if Tab had reached it.
        start->setFocus(Qt::TabFocusReason);
        QVERIFY(hasFocus(start));
        f.click(Qt::Key_Tab, shift ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(f.page(), shown);
        // pageHeadings() is indexed by page number.
        QWidget* expected = focus.isEmpty() ? f.menu->pageHeadings()[shown] : f.control(focus);
        QVERIFY(expected);
        // On failure the message names the widget that has focus.
        QVERIFY2(hasFocus(expected), qPrintable(QApplication::focusWidget()->objectName()));
    }

    void lettersStayInTheToolList()
    {
        START(f);
        f.showPage(MainMenu::EDSConfiguration);
        QComboBox* tool = f.menu->edsConfigurationPage->EDS_Tool;
        tool->setFocus(Qt::TabFocusReason);
        // Letters typed without Alt go into the editable tool box as text and do not switch pages
        // or move focus.
        QTest::keyClicks(f.focus(), "eds");
        QCOMPARE(tool->currentText(), QStringLiteral("eds"));
        QVERIFY(hasFocus(tool));
        QCOMPARE(f.page(), int(MainMenu::EDSConfiguration));
    }

    void ctrlTab_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<int>("shown");
        QTest::newRow("Batch Manager text box") << int(MainMenu::BatchManager) << "BatchMgrBatchID" << false
                                                << int(MainMenu::LaunchManager);
        QTest::newRow("Batch Manager text box, Shift") << int(MainMenu::BatchManager) << "BatchMgrBatchID" << true
                                                       << int(MainMenu::ImportManager);
        // Ctrl+Tab from the last page wraps to the first; Ctrl+Shift+Tab from the first goes to
        // the last.
        QTest::newRow("Export Manager wraps") << int(MainMenu::ExportManager) << "TreeView2" << false
                                              << int(MainMenu::LocationManager);
        QTest::newRow("Location Manager back") << int(MainMenu::LocationManager) << "lstParameters" << true
                                               << int(MainMenu::ExportManager);
    }

    void ctrlTab()
    {
        QFETCH(int, page);
        QFETCH(QString, control);
        QFETCH(bool, shift);
        QFETCH(int, shown);
        START(f);
        f.showPage(page);
        f.control(control)->setFocus(Qt::TabFocusReason);
        f.click(Qt::Key_Tab, Qt::ControlModifier | (shift ? Qt::ShiftModifier : Qt::NoModifier));
        QCOMPARE(f.page(), shown);
        // After Ctrl+Tab the focus goes to the shown page's heading.
        QVERIFY(hasFocus(f.menu->pageHeadings()[shown]));
    }

    // Without a connection the window still moves the focus with Tab, also
    // from a page's first control.
    void tabAfterAStartWithoutConnection()
    {
        // Builds its own context and window with no database, keeping settings and the event log
        // in a temporary folder.
        std::unique_ptr<QTemporaryDir> dir = tempDir();
        RecordingDialogs dialogs;
        AppContext ctx{dialogs, SettingsStore(dir->filePath("VESTRA.ini"))};
        ctx.programFolder = dir->path();
        ctx.eventLogPath = dir->filePath("EventLog.txt");
        std::unique_ptr<MainMenu> window;
        openMainWindow(ctx, window);
        QVERIFY(window && window->isVisible());
        // The test only means something if the window opened without a connection.
        QVERIFY(!ctx.hasConnection());
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));

        window->ScheduleTab->setCurrentIndex(MainMenu::LocationManager);
        QComboBox* locations = window->locationManagerPage->LocationMgrLocationID;
        locations->setFocus(Qt::TabFocusReason);
        // From the Location Manager's first control, Tab moves to the next control rather than
        // wrapping to another page.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(hasFocus(window->locationManagerPage->lstParameters));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(hasFocus(window->locationManagerPage->lstLocationParameters));
        // The window is destroyed while the context it was built with still exists.
        window.reset();
        ctx.reloadMainWindow = nullptr;
    }
};

QTEST_MAIN(TestKeyboardNavigation)
#include "test_keyboard_navigation.moc"
