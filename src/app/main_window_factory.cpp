/*
 * Builds the main menu with each subsystem's handlers installed, and keeps it replaceable while
 * the program runs. openMainWindow makes a shared MainWindowHost that the ctx.reloadMainWindow
 * callback holds, so the host outlives the call. A reload is queued to the event loop. It closes
 * the old window with the reloading flag set, so that its unloaded signal does not quit. Then it
 * opens a new window into the same pointer.
 */
#include "app/main_window_factory.h"

#include "batch_execution/launch_manager.h"
#include "batch_manager/batch_manager_handlers.h"
#include "data_import/install_data_import.h"
#include "export_manager/export_manager_handlers.h"
#include "foundation/app_context.h"
#include "foundation/utilities.h"
#include "main_window/main_menu.h"
#include "reference_data/eds_pages.h"
#include "reference_data/install_reference_data.h"

#include <QApplication>
#include <QTimer>

namespace vestra {

std::unique_ptr<MainMenu> createMainMenu(AppContext& ctx)
{
    auto menu = std::make_unique<MainMenu>(ctx);
    // Each subsystem attaches its handlers here, in the order of the subsystems.
    installEdsPages(*menu, ctx);
    installReferenceData(*menu, ctx);
    installBatchManager(*menu, ctx);
    installDataImport(*menu, ctx);
    installExportManager(*menu, ctx);
    installLaunchManager(*menu, ctx);
    return menu;
}

namespace {

struct MainWindowHost {
    AppContext& ctx;
    std::unique_ptr<MainMenu>& window;
    std::function<void(MainMenu&)> opened;
    bool reloading = false;

    void open()
    {
        window = createMainMenu(ctx);
        MainMenu& menu = *window;
        // Unloading the window quits through a queued call; during a reload the flag suppresses
        // this.
        QObject::connect(&menu, &MainMenu::unloaded, qApp, [this] {
            if (!reloading)
                QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        });
        if (opened)
            opened(menu);
        CenterForm(menu);
        // The window is shown only if its load succeeds; otherwise it stays hidden.
        if (menu.load())
            menu.show();
    }

    void reload()
    {
        const bool quitOnLastWindow = QApplication::quitOnLastWindowClosed();
        // Closing the only window would otherwise end the event loop before the new one opens.
        QApplication::setQuitOnLastWindowClosed(false);
        reloading = true;
        std::unique_ptr<MainMenu> old = std::move(window);
        if (old) {
            old->close();
            // The old window is deleted once control returns to the event loop, not during this
            // call.
            old.release()->deleteLater();
        }
        // Cleared before open, so the new window's unloaded signal quits again.
        reloading = false;
        open();
        QApplication::setQuitOnLastWindowClosed(quitOnLastWindow);
    }
};

} // namespace

void openMainWindow(AppContext& ctx, std::unique_ptr<MainMenu>& window, std::function<void(MainMenu&)> opened)
{
    auto host = std::make_shared<MainWindowHost>(MainWindowHost{ctx, window, std::move(opened)});
    // Deferred: the menu command that asks for the reload belongs to the old window.
    ctx.reloadMainWindow = [host] { QTimer::singleShot(0, qApp, [host] { host->reload(); }); };
    host->open();
}

} // namespace vestra
