/*
 * Wires the reference data screens into the main window. It creates a LocationManager for the
 * menu. It also connects the Add, Edit and View actions, each to a lambda that builds its dialog
 * and runs it modally.
 */
#include "reference_data/install_reference_data.h"

#include "main_window/main_menu.h"
#include "reference_data/add_menu.h"
#include "reference_data/edit_menu.h"
#include "reference_data/location_manager.h"
#include "reference_data/view_menu.h"

#include <QAction>

namespace vestra {

void installReferenceData(MainMenu& menu, AppContext& ctx)
{
    new LocationManager(menu, ctx);
    // The lambdas hold menu and ctx by reference, so both must outlive the connections. Each
    // trigger builds a new dialog on the stack, and it is destroyed when exec returns.
    QObject::connect(menu.mnuAdd, &QAction::triggered, &menu, [&menu, &ctx] {
        AddMenu window(ctx, menu, &menu);
        window.exec();
    });
    QObject::connect(menu.mnuEdit, &QAction::triggered, &menu, [&menu, &ctx] {
        EditMenu window(ctx, &menu);
        window.exec();
    });
    QObject::connect(menu.mnuView, &QAction::triggered, &menu, [&menu, &ctx] {
        ViewMenu window(ctx, &menu);
        window.exec();
    });
}

} // namespace vestra
