/*
 * Builds and runs the program's main window: the constructor puts the seven pages on a tab widget
 * inside a scroll area, builds the menus and installs the context's batch-tree refresh. load()
 * then connects, reads the trees and library lists in a fixed order, upgrades the schema, checks
 * the user and computer names and shows the splash. closeEvent refuses while a job runs; otherwise
 * it closes the shared connection, saves the settings and emits unloaded(). The order of
 * pageCaptions() must match both the pages list and pageHeadings(), because shownPage() turns a
 * caption back into an index into them.
 */
#include "main_window/main_menu.h"

#include "batch_execution/batch_tree.h"
#include "batch_execution/log_file.h"
#include "batch_execution/status_line.h"
#include "foundation/about.h"
#include "foundation/app_context.h"
#include "foundation/oracle_connect.h"
#include "foundation/pdf_viewer.h"
#include "foundation/splash.h"
#include "foundation/start_up.h"
#include "main_window/batch_manager_page.h"
#include "main_window/eds_configuration_page.h"
#include "main_window/eds_registration_page.h"
#include "main_window/export_manager_page.h"
#include "main_window/import_manager_page.h"
#include "main_window/keyboard_navigation.h"
#include "main_window/launch_manager_page.h"
#include "main_window/location_manager_page.h"
#include "main_window/schema_upgrade.h"

#include "platform/event_yield.h"
#include "platform/mouse_pointer.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTreeWidget>

namespace vestra {

// Built once on first use; its order is the order of the Page enum, so an index from shownPage()
// is also a Page value.
const QStringList& MainMenu::pageCaptions()
{
    static const QStringList captions = {
        QStringLiteral("Location Manager"), QStringLiteral("EDS Registration"), QStringLiteral("EDS Configuration"),
        QStringLiteral("Import Manager"),   QStringLiteral("Batch Manager"),    QStringLiteral("Launch Manager"),
        QStringLiteral("Export Manager"),
    };
    return captions;
}

MainMenu::MainMenu(AppContext& ctx, QWidget* parent) : QMainWindow(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("MainMenu"));
    setWindowTitle(QStringLiteral("VESTRA 4.4"));

    ScheduleTab = new QTabWidget;
    ScheduleTab->setObjectName(QStringLiteral("ScheduleTab"));
    locationManagerPage = new LocationManagerPage;
    edsRegistrationPage = new EDSRegistrationPage;
    edsConfigurationPage = new EDSConfigurationPage;
    importManagerPage = new ImportManagerPage;
    batchManagerPage = new BatchManagerPage;
    launchManagerPage = new LaunchManagerPage;
    exportManagerPage = new ExportManagerPage;
    const QList<QWidget*> pages = {locationManagerPage, edsRegistrationPage, edsConfigurationPage, importManagerPage,
                                   batchManagerPage,    launchManagerPage,   exportManagerPage};
    // Pages and captions are paired by index, so the two lists must keep the same length and
    // order.
    for (int i = 0; i < pages.size(); ++i)
        ScheduleTab->addTab(pages[i], pageCaptions()[i]);

    // The tab strip can be larger than the window: the scroll area moves it.
    scrollArea = new QScrollArea;
    scrollArea->setWidget(ScheduleTab);
    scrollArea->setWidgetResizable(true);
    // The window starts at 1200 by 760, so the scroll bars only appear once the window is made
    // smaller than the tab widget's 1180 by 700 plus the window's own frame and menu.
    ScheduleTab->setMinimumSize(1180, 700);
    setCentralWidget(scrollArea);
    HScroll = scrollArea->horizontalScrollBar();
    HScroll->setObjectName(QStringLiteral("HScroll"));
    VScroll = scrollArea->verticalScrollBar();
    VScroll->setObjectName(QStringLiteral("VScroll"));
    for (QScrollBar* bar : {HScroll, VScroll})
        bar->setSingleStep(7);
    // Each tab change moves the focus to the heading box of the newly shown page.
    connect(ScheduleTab, &QTabWidget::currentChanged, this, &MainMenu::focusPageHeading);

    buildMenus();
    resize(1200, 760);
    keyboardNavigation = new KeyboardNavigation(*this);

    // Routines without a window rebuild the trees through the context; a
    // closed window that is not yet deleted does nothing. A lost connection
    // is told once, by the first read that meets it: not again by the second
    // tree, nor by a refresh that follows (after the last run of an execution,
    // the Execute command's own).
    ctx.refreshBatchTrees = [self = QPointer<MainMenu>(this)] {
        // False when there is no connection at all, so the refresh still goes ahead and meets
        // LoadTreeView1's own connection check.
        const auto lost = [&] { return self->m_ctx.hasConnection() && self->m_ctx.db().isLost(); };
        // self is tested first: lost() dereferences it, and the || stops before that call once the
        // window is gone.
        if (!self || lost())
            return;
        self->LoadTreeView1();
        // Checked again because the first tree's read may be the one that lost the connection, and
        // it has already shown its box.
        if (!lost())
            self->LoadTreeView2();
    };
}

MainMenu::~MainMenu() = default;

QList<QLineEdit*> MainMenu::pageHeadings() const
{
    return {locationManagerPage->Text19, edsRegistrationPage->Text22, edsConfigurationPage->Text23,
            importManagerPage->Text20,   batchManagerPage->Text3,     launchManagerPage->Text1,
            exportManagerPage->Text21};
}

int MainMenu::shownPage() const
{
    // Ampersands are mnemonic marks, not part of the caption: "&Batch Manager" becomes "Batch
    // Manager" and matches index 4.
    QString caption = ScheduleTab->tabText(ScheduleTab->currentIndex());
    caption.remove(QLatin1Char('&'));
    for (int page = 0; page < pageCaptions().size(); ++page)
        if (pageCaptions()[page].compare(caption, Qt::CaseInsensitive) == 0)
            return page;
    return -1;
}

void MainMenu::focusPageHeading()
{
    const int page = shownPage();
    // With -1, for a caption none of the seven, the focus stays where it is.
    if (page >= 0)
        pageHeadings()[page]->setFocus(Qt::OtherFocusReason);
}

bool MainMenu::load()
{
    AppContext& ctx = m_ctx;
    // Set before the first message, so that "Connecting..." goes to the Launch Manager's status
    // line.
    ctx.systemStatus = launchManagerPage->SystemStatus;
    ShowSystemMessage(ctx, QStringLiteral("Connecting to Oracle Server..."), QStringLiteral("NORMAL"));
    LoadSettings(ctx.settings, ctx.settingsStore);

    bool connected = false;
    // With no connect string nothing is tried, and the user is only told to connect from the File
    // menu.
    if (ctx.settings.OracleConnectString.isEmpty()) {
        ctx.dialogs.warn(
            QStringLiteral("Oracle Server is not connected.  Please connect to the server from the File menu."));
    } else {
        connectShared(ctx);
        launchManagerPage->SubmitButton->setEnabled(false);
        launchManagerPage->AbortBatchButton->setEnabled(false);
        launchManagerPage->OpenBatchButton->setEnabled(false);
        // connectShared reports its failure through ctx.connectFailed rather than by a return
        // value.
        if (ctx.connectFailed)
            ctx.dialogs.info(QStringLiteral("Oracle Server Not Connected!"), QStringLiteral("ORACLE Database"));
        else
            connected = true;
    }

    if (connected) {
        ctx.logResultsFlag = false;
        show();
        activateWindow();
        setFocus();
        SetMousePointer(MousePointer::Hourglass);
        yieldEvents();
        // The first list that cannot be read ends the reading with its box: the
        // later lists and the upgrade would meet the same failure (a lost
        // connection, an unreadable file) and tell it again. The next load
        // reads them all.
        const bool read = LoadTreeView1() && LoadTreeView2() && LoadEDSTools() && LoadConfigurationIDs(QString())
                          && LoadLocations() && LoadParameters() && LoadContaminantIDs() && LoadPatternIDs();
        // Clears the "Connecting..." message whether or not every list was read.
        ShowSystemMessage(ctx, QString(), QStringLiteral("CLEAR"));
        // Whether it ends normally or with its warning, the load goes on.
        if (read)
            UpgradeSchema(ctx.db(), ctx.dialogs);
    } else {
        ShowSystemMessage(ctx, QStringLiteral("Oracle Server is not connected."), QStringLiteral("NORMAL"));
    }

    // Runs whether or not the database connected; a nonzero result writes a log entry, shows a
    // box, closes the window and makes load() return false.
    if (GetUserAndComputer(ctx) != 0) {
        // The returned path becomes the current log file's path.
        ctx.currentLogPath = WriteLogFile(ctx.dialogs, QStringLiteral("No System Information"), 3, ctx.eventLogPath);
        ctx.dialogs.info(QStringLiteral("Can not find username and CPU from operating system."),
                         QStringLiteral("VESTRA"));
        ResetMousePointer();
        close();
        return false;
    }

    yieldEvents();
    (new Splash(ctx))->show();
    ResetMousePointer();

    // Selected from code: none of the effects of a user's click on the node.
    QTreeWidget* tree = launchManagerPage->TreeView1;
    if (tree->topLevelItemCount() > 0) {
        // The blocker only lives to the end of this block, so the tree's signals are silenced just
        // around setCurrentItem.
        const QSignalBlocker quiet(tree);
        tree->setCurrentItem(tree->topLevelItem(0));
    }
    return true;
}

bool MainMenu::LoadTreeView1()
{
    // The check comes first because m_ctx.db() is only used once a connection is known to exist.
    if (!requireConnection(m_ctx, QStringLiteral("LoadTreeView1")))
        return false;
    return LoadBatchTree(m_ctx.db(), m_ctx.dialogs, *launchManagerPage->TreeView1);
}

void MainMenu::closeEvent(QCloseEvent* event)
{
    AppContext& ctx = m_ctx;
    // Closing closes the shared connection under the running job.
    if (const QString job = ctx.runningJob(); !job.isEmpty()) {
        ctx.dialogs.info(job + QStringLiteral(" is running.  Wait until it has finished before closing the program."),
                         QStringLiteral("VESTRA"));
        event->ignore();
        return;
    }
    // Only an open connection is closed; the settings are saved in any case.
    if (ctx.sharedConnection && ctx.sharedConnection->isOpen())
        ctx.sharedConnection->close();
    SaveSettings(ctx.settings, ctx.settingsStore);
    // Cleared only while it still points at this window's status widget, so later messages do not
    // go to a widget that is about to go away.
    if (ctx.systemStatus == launchManagerPage->SystemStatus)
        ctx.systemStatus = nullptr;
    event->accept();
    // Emitted after accept(), once the connection is closed and the settings are saved.
    emit unloaded();
}

void MainMenu::buildMenus()
{
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuConnectOracle = mnuFile->addAction(QStringLiteral("Connect Oracle Database"));
    mnuConnectOracle->setObjectName(QStringLiteral("mnuConnectOracle"));
    mnuFileExit = mnuFile->addAction(QStringLiteral("Exit"));
    mnuFileExit->setObjectName(QStringLiteral("mnuFileExit"));

    // Add, Edit and View are plain actions on the menu bar itself, with no menu under them.
    mnuAdd = menuBar()->addAction(QStringLiteral("&Add"));
    mnuAdd->setObjectName(QStringLiteral("mnuAdd"));
    mnuEdit = menuBar()->addAction(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuView = menuBar()->addAction(QStringLiteral("Vie&w"));
    mnuView->setObjectName(QStringLiteral("mnuView"));

    mnuHelp = menuBar()->addMenu(QStringLiteral("Abou&t"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuUserGuide = mnuHelp->addAction(QStringLiteral("VESTRA-WB User Guide"));
    mnuUserGuide->setObjectName(QStringLiteral("mnuUserGuide"));
    mnuAboutVESTRA = mnuHelp->addAction(QStringLiteral("About VESTRA"));
    mnuAboutVESTRA->setObjectName(QStringLiteral("mnuAboutVESTRA"));

    connect(mnuConnectOracle, &QAction::triggered, this, [this] { ShowOracleConnect(m_ctx, this); });
    connect(mnuFileExit, &QAction::triggered, this, &QWidget::close);
    connect(mnuUserGuide, &QAction::triggered, this, [this] {
        // A modal viewer on the stack: it is destroyed as soon as exec() returns.
        PDFViewer viewer(m_ctx.programFolder, this);
        viewer.exec();
    });
    connect(mnuAboutVESTRA, &QAction::triggered, this, [this] {
        About about(this);
        // The list is filled before exec(), so the lines are already there when the box opens.
        about.lstOthers->addItems(AboutLines());
        about.exec();
    });
}

} // namespace vestra
