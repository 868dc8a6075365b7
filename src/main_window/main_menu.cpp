#include "main_window/main_menu.h"

#include "foundation/app_context.h"
#include "main_window/batch_manager_page.h"
#include "main_window/eds_configuration_page.h"
#include "main_window/eds_registration_page.h"
#include "main_window/export_manager_page.h"
#include "main_window/import_manager_page.h"
#include "main_window/launch_manager_page.h"
#include "main_window/location_manager_page.h"

#include <QMenuBar>
#include <QScrollArea>
#include <QTabWidget>

namespace vestra {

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
    for (int i = 0; i < pages.size(); ++i)
        ScheduleTab->addTab(pages[i], pageCaptions()[i]);

    // The tab strip can be larger than the window: the scroll area moves it.
    scrollArea = new QScrollArea;
    scrollArea->setWidget(ScheduleTab);
    scrollArea->setWidgetResizable(true);
    ScheduleTab->setMinimumSize(1180, 700);
    setCentralWidget(scrollArea);

    buildMenus();
    resize(1200, 760);
}

MainMenu::~MainMenu() = default;

void MainMenu::buildMenus()
{
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuConnectOracle = mnuFile->addAction(QStringLiteral("Connect Oracle Database"));
    mnuConnectOracle->setObjectName(QStringLiteral("mnuConnectOracle"));
    mnuFileExit = mnuFile->addAction(QStringLiteral("Exit"));
    mnuFileExit->setObjectName(QStringLiteral("mnuFileExit"));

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

    connect(mnuFileExit, &QAction::triggered, this, &QWidget::close);
}

} // namespace vestra
