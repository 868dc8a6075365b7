#include "main_window/keyboard_navigation.h"

#include "main_window/main_menu.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QTabWidget>

#include <optional>

namespace vestra {

namespace {

enum class Does {
    Action,         // the click of a button
    Focus,          // the focus on a list, which stays closed
    FocusAndOpen,   // the focus on a list, and its list opened
    FocusAndToggle, // the focus on a check box, and its tick turned over
};

struct Shortcut {
    int page;
    char letter;
    Does does;
    const char* control; // the control's object name
};

// The Alt shortcuts of the pages. Export Manager: D is the export its caption
// shows, and the deletion of archived results is the visible "De&lete Results",
// which asks first.
constexpr Shortcut kShortcuts[] = {
    {MainMenu::LocationManager, 'D', Does::Action, "AddParametersButton"},
    {MainMenu::LocationManager, 'P', Does::Action, "EditParameterButton"},
    {MainMenu::LocationManager, 'T', Does::Action, "FilterCriteriaButton2"},
    {MainMenu::LocationManager, 'V', Does::Action, "RemoveFilterButton"},
    {MainMenu::LocationManager, 'M', Does::Focus, "LocationMgrLocationID"},

    {MainMenu::EDSRegistration, 'N', Does::Action, "AddEDSButton"},
    {MainMenu::EDSRegistration, 'G', Does::Action, "UpdateEDSButton"},
    {MainMenu::EDSRegistration, 'V', Does::Action, "AddVarsButton"},
    {MainMenu::EDSRegistration, 'P', Does::Action, "EditVarsButton"},
    {MainMenu::EDSRegistration, 'D', Does::FocusAndOpen, "EDS_ID"},
    {MainMenu::EDSRegistration, 'S', Does::FocusAndOpen, "EDS_IDs"},

    {MainMenu::EDSConfiguration, 'A', Does::Action, "AddConfigurationButton"},
    {MainMenu::EDSConfiguration, 'V', Does::Action, "EditVariableButton"},
    {MainMenu::EDSConfiguration, 'D', Does::FocusAndOpen, "EDS_Tool"},
    {MainMenu::EDSConfiguration, 'G', Does::FocusAndOpen, "EDSCfgConfigurationID"},

    {MainMenu::ImportManager, 'T', Does::Action, "BaselineDataImportButton"},
    {MainMenu::ImportManager, 'P', Does::Action, "MonitoringSystemImportButton"},
    {MainMenu::ImportManager, 'D', Does::Action, "EDSImportButton"},
    {MainMenu::ImportManager, 'V', Does::Action, "DataAnalysisImportButton"},
    {MainMenu::ImportManager, 'C', Does::Action, "CancelButton"},

    {MainMenu::BatchManager, 'S', Does::Action, "CreateBatchRunsButton"},
    {MainMenu::BatchManager, 'T', Does::Action, "StartDateButton"},
    {MainMenu::BatchManager, 'D', Does::Action, "EndDateButton"},
    {MainMenu::BatchManager, 'P', Does::Action, "EventStartButton1"},
    {MainMenu::BatchManager, 'G', Does::FocusAndOpen, "BatchMgrConfigurationID"},
    {MainMenu::BatchManager, 'L', Does::FocusAndOpen, "BatchMgrLocationID"},
    {MainMenu::BatchManager, 'M', Does::FocusAndOpen, "BatchMgrContaminantID1"},
    {MainMenu::BatchManager, 'V', Does::FocusAndOpen, "BatchMgrPatternID1"},

    {MainMenu::LaunchManager, 'E', Does::Action, "SubmitButton"},
    {MainMenu::LaunchManager, 'A', Does::Action, "AbortBatchButton"},
    {MainMenu::LaunchManager, 'G', Does::FocusAndToggle, "BatchLog"},

    {MainMenu::ExportManager, 'P', Does::Action, "ExportAlarmsButton"},
    {MainMenu::ExportManager, 'E', Does::Action, "ExportAnalysisButton"},
    {MainMenu::ExportManager, 'S', Does::Action, "Command12"},
    {MainMenu::ExportManager, 'T', Does::Action, "FilterCriteriaButton1_0"},
    {MainMenu::ExportManager, 'M', Does::Action, "FilterCriteriaButton1_1"},
    {MainMenu::ExportManager, 'C', Does::Action, "CancelExportButton"},
    {MainMenu::ExportManager, 'D', Does::Action, "ExportQueryButton"},
    {MainMenu::ExportManager, 'L', Does::Action, "DeleteResultsButton"},
};

// The controls where Tab leaves a page: Tab (or Shift+Tab) on the last shows
// the next page, Shift+Tab on the first the previous one. nullptr: none.
struct Boundary {
    const char* first;
    const char* last;
};

constexpr Boundary kBoundaries[] = {
    {"LocationMgrLocationID", "EditParameterButton"},   // Location Manager
    {"EDS_ID", "EditVarsButton"},                        // EDS Registration
    {"EDS_Tool", "EditVariableButton"},                  // EDS Configuration
    {nullptr, "DataAnalysisImportButton"},               // Import Manager
    {"Text3", "NumberOfRuns"},                           // Batch Manager: heading box, run count
    {nullptr, nullptr},                                  // Launch Manager
    {"TreeView2", "ExportAnalysisButton"},               // Export Manager
};
static_assert(std::size(kBoundaries) == 7);

int shiftState(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers mods = key.modifiers();
    int state = 0;
    if (mods & Qt::ShiftModifier || key.key() == Qt::Key_Shift)
        state += 1;
    if (mods & Qt::ControlModifier || key.key() == Qt::Key_Control)
        state += 2;
    if (mods & Qt::AltModifier || key.key() == Qt::Key_Alt)
        state += 4;
    return state;
}

std::optional<char> letterOf(const QKeyEvent& key)
{
    if (key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z)
        return char('A' + (key.key() - Qt::Key_A));
    return std::nullopt;
}

const Shortcut* shortcutFor(int page, char letter)
{
    for (const Shortcut& s : kShortcuts)
        if (s.page == page && s.letter == letter)
            return &s;
    return nullptr;
}

bool isTab(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab;
}

bool isBackward(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Backtab || (key.modifiers() & Qt::ShiftModifier);
}

// Whether `w` is the control named on `page`, or lies inside it.
bool isControl(QWidget* w, QWidget* page, const char* name)
{
    if (!name)
        return false;
    for (; w && w != page; w = w->parentWidget())
        if (w->objectName() == QLatin1String(name))
            return page->isAncestorOf(w);
    return false;
}

// A ticked box is cleared and a box in any other state (clear or greyed)
// ticked; the change runs the box's click handling, as a click would.
void toggleAsClicked(QCheckBox* box)
{
    if (box->checkState() != Qt::Checked) {
        const QSignalBlocker quiet(box);
        box->setTristate(false);
        box->setCheckState(Qt::Unchecked);
    }
    box->click();
}

// A shortcut acts only as a click could: a disabled or hidden control does
// nothing (so an operation cannot be started twice while it runs).
void run(const Shortcut& shortcut, QWidget* page)
{
    auto* control = page->findChild<QWidget*>(QLatin1String(shortcut.control));
    if (!control || !control->isEnabled() || !control->isVisibleTo(page))
        return;
    switch (shortcut.does) {
    case Does::Action:
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            button->click();
        break;
    case Does::Focus:
        control->setFocus(Qt::ShortcutFocusReason);
        break;
    case Does::FocusAndOpen:
        control->setFocus(Qt::ShortcutFocusReason);
        if (auto* combo = qobject_cast<QComboBox*>(control))
            combo->showPopup();
        break;
    case Does::FocusAndToggle:
        control->setFocus(Qt::ShortcutFocusReason);
        if (auto* box = qobject_cast<QCheckBox*>(control))
            toggleAsClicked(box);
        break;
    }
}

} // namespace

KeyboardNavigation::KeyboardNavigation(MainMenu& menu) : QObject(&menu), m_menu(menu)
{
    // The application's filter sees a key before the shortcut map and before
    // the focus control; only the keys of this window are looked at.
    qApp->installEventFilter(this);
}

bool KeyboardNavigation::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != &m_menu)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    switch (type) {
    case QEvent::ShortcutOverride:
        // Taken from the menu bar and the access keys: the key-up runs it.
        if (!claims(*key))
            return false;
        key->accept();
        return true;
    case QEvent::KeyPress:
        return keyDown(widget, *key);
    default:
        return keyUp(*key);
    }
}

bool KeyboardNavigation::claims(const QKeyEvent& key) const
{
    const std::optional<char> letter = letterOf(key);
    return letter && (key.modifiers() & Qt::AltModifier) && shortcutFor(m_menu.shownPage(), *letter);
}

bool KeyboardNavigation::keyDown(QWidget* focus, const QKeyEvent& key)
{
    AltKey = shiftState(key);
    if (isTab(key) && (AltKey == 2 || AltKey == 3)) {
        showPage(m_menu.ScheduleTab->currentIndex() + (isBackward(key) ? -1 : 1));
        return true;
    }
    if (claims(key))
        return true;
    if (isTab(key) && (AltKey & 6) == 0)
        return wrapTab(focus, isBackward(key));
    return false;
}

bool KeyboardNavigation::keyUp(const QKeyEvent& key)
{
    const std::optional<char> letter = letterOf(key);
    if (AltKey != 4 || !letter || key.isAutoRepeat())
        return false;
    const int page = m_menu.shownPage();
    const Shortcut* shortcut = shortcutFor(page, *letter);
    if (!shortcut)
        return false;
    run(*shortcut, m_menu.ScheduleTab->widget(page));
    return true;
}

bool KeyboardNavigation::wrapTab(QWidget* focus, bool backward)
{
    const int page = m_menu.shownPage();
    if (page < 0)
        return false;
    QWidget* pageWidget = m_menu.ScheduleTab->widget(page);
    const Boundary& boundary = kBoundaries[page];
    if (isControl(focus, pageWidget, boundary.last)) {
        showPage(page + 1);
        return true;
    }
    if (backward && isControl(focus, pageWidget, boundary.first)) {
        showPage(page - 1);
        return true;
    }
    return false;
}

void KeyboardNavigation::showPage(int index)
{
    const int count = m_menu.ScheduleTab->count();
    m_menu.ScheduleTab->setCurrentIndex((index % count + count) % count);
}

} // namespace vestra
