#pragma once

#include <QMainWindow>
#include <QString>

class QAction;
class QCloseEvent;
class QLineEdit;
class QMenu;
class QScrollArea;
class QScrollBar;
class QTabWidget;

namespace vestra {

struct AppContext;
class LocationManagerPage;
class EDSRegistrationPage;
class EDSConfigurationPage;
class ImportManagerPage;
class BatchManagerPage;
class LaunchManagerPage;
class ExportManagerPage;
class KeyboardNavigation;

// The program's main window: seven pages on the tab strip ScheduleTab, the
// menu bar and the status line. The pages hold their controls; the
// subsystems attach their handlers to them.
class MainMenu : public QMainWindow {
    Q_OBJECT
public:
    // Page indexes of ScheduleTab.
    enum Page {
        LocationManager = 0,
        EDSRegistration = 1,
        EDSConfiguration = 2,
        ImportManager = 3,
        BatchManager = 4,
        LaunchManager = 5,
        ExportManager = 6,
    };
    static const QStringList& pageCaptions();

    explicit MainMenu(AppContext& ctx, QWidget* parent = nullptr);
    ~MainMenu() override;

    AppContext& context() { return m_ctx; }

    // The start-up of the window: status line, settings, connection, schema,
    // the pages' lists, user and computer names, splash. Returns false when
    // the window closed itself (names unreadable); the program then ends.
    bool load();

    // The heading box of each page, in page order; a page change puts the
    // focus on the shown page's heading.
    QList<QLineEdit*> pageHeadings() const;

    // The shown page, recognised by its caption whatever its letter case; -1
    // when the caption is none of the seven.
    int shownPage() const;

    // ---- library list loaders --------------------------------------------
    // Each shows its own failure in a box and then returns false: a caller
    // that loads several lists stops there, so that one failure gets one box.
    bool LoadParameters();
    bool LoadAvailableParameters();
    bool LoadLocationParameters();
    bool LoadLocations();
    bool LoadConfigurationIDs(const QString& AppID);
    bool LoadContaminantIDs();
    bool LoadPatternIDs();
    bool LoadEDSTools();

    // Rebuilds the Export Manager's result tree from the archived results;
    // false after the box of a failed read.
    bool LoadTreeView2();

    // ---- EDS variable lists ------------------------------------------------
    // Mode "REGISTRATION" (any case) refills lstEDSVariables with the tool's
    // catalogue.
    void LoadEDSVariables(const QString& AppID, const QString& Mode);
    // Lists a configuration's values in EDSVariables after bringing its rows in
    // line with its tool's catalogue; shows the tool in EDS_Tool.
    void LoadEDSConfigurations(const QString& ConfigurationID);

    // ---- batch trees -----------------------------------------------------
    // Rebuilds the Launch Manager's batch tree from the database; selects
    // nothing. False after the box of a failed read.
    bool LoadTreeView1();

    // ---- the pages and their controls ------------------------------------
    QTabWidget* ScheduleTab;
    QScrollArea* scrollArea;
    QScrollBar* HScroll; // the scroll area's own bars
    QScrollBar* VScroll;
    LocationManagerPage* locationManagerPage;
    EDSRegistrationPage* edsRegistrationPage;
    EDSConfigurationPage* edsConfigurationPage;
    ImportManagerPage* importManagerPage;
    BatchManagerPage* batchManagerPage;
    LaunchManagerPage* launchManagerPage;
    ExportManagerPage* exportManagerPage;
    KeyboardNavigation* keyboardNavigation; // the window's Alt shortcuts and page wrap

    // ---- menus -----------------------------------------------------------
    QMenu* mnuFile;
    QAction* mnuConnectOracle;
    QAction* mnuFileExit;
    QAction* mnuAdd;
    QAction* mnuEdit;
    QAction* mnuView;
    QMenu* mnuHelp;
    QAction* mnuUserGuide;
    QAction* mnuAboutVESTRA;

signals:
    // The window's close has run (connection closed, settings saved).
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void focusPageHeading();

    AppContext& m_ctx;
};

} // namespace vestra
