#pragma once

#include <functional>
#include <memory>

namespace vestra {

struct AppContext;
class MainMenu;

// Builds the main window with every subsystem's handlers attached to its pages
// and menus. Used at start-up, on every reload, and by tests.
std::unique_ptr<MainMenu> createMainMenu(AppContext& ctx);

// Builds the main window into `window`, runs its load and shows it; `opened`
// is told every new window before its load runs. Sets ctx.reloadMainWindow to
// close that window (its close runs, the program goes on) and open a new one
// the same way, once the handler that asked for it has returned. Closing the
// window any other way ends the program.
void openMainWindow(AppContext& ctx, std::unique_ptr<MainMenu>& window,
                    std::function<void(MainMenu&)> opened = {});

} // namespace vestra
