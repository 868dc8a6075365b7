/*
 * Starts the Qt application with its name and organization set, builds the context over native
 * dialogs and the settings file, and lets Main open the main window through a callback that
 * parents the dialogs to each new menu.
 */
#include "app/main_window_factory.h"
#include "foundation/app_context.h"
#include "foundation/start_up.h"
#include "main_window/main_menu.h"
#include "platform/dialogs.h"
#include "platform/program_folder.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VESTRA"));
    QApplication::setOrganizationName(QStringLiteral("VESTRA"));

    vestra::QtDialogs dialogs;
    vestra::AppContext ctx(dialogs, vestra::SettingsStore(vestra::settingsFilePath()));
    std::unique_ptr<vestra::MainMenu> window;
    const int result = vestra::Main(ctx, app, [&] {
        vestra::openMainWindow(ctx, window, [&](vestra::MainMenu& menu) { dialogs.setParent(&menu); });
    });
    // The menu that the dialogs were parented to is destroyed with window when main returns, so
    // their parent is cleared first.
    dialogs.setParent(nullptr);
    return result;
}
