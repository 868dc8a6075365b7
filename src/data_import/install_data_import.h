#pragma once

namespace vestra {

struct AppContext;
class MainMenu;

// Attaches the Import Manager page's buttons: the three import dialogs, the
// baseline data import and the page's Cancel button.
void installDataImport(MainMenu& menu, AppContext& ctx);

} // namespace vestra
