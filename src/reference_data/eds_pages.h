#pragma once

namespace vestra {

struct AppContext;
class MainMenu;

// Attaches the handlers of the EDS Registration and EDS Configuration pages.
void installEdsPages(MainMenu& menu, AppContext& ctx);

} // namespace vestra
