#pragma once

#include <memory>

namespace vestra {

struct AppContext;
class MainMenu;

// Builds the main window with every subsystem's handlers attached to its pages
// and menus. Used at start-up, on every reload, and by tests.
std::unique_ptr<MainMenu> createMainMenu(AppContext& ctx);

} // namespace vestra
