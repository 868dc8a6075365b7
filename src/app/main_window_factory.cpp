#include "app/main_window_factory.h"

#include "foundation/app_context.h"
#include "main_window/main_menu.h"

namespace vestra {

std::unique_ptr<MainMenu> createMainMenu(AppContext& ctx)
{
    auto menu = std::make_unique<MainMenu>(ctx);
    // Each subsystem attaches its handlers here, in the order of the subsystems.
    return menu;
}

} // namespace vestra
