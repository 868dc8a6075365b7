#pragma once

namespace vestra {

struct AppContext;
class MainMenu;

// Attaches the library dialogs to the Add, Edit and View menu commands and
// the Location Manager page's behaviour to its controls.
void installReferenceData(MainMenu& menu, AppContext& ctx);

} // namespace vestra
