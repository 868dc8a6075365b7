#include "data_import/install_data_import.h"

#include "data_import/import_dialogs.h"
#include "foundation/app_context.h"
#include "main_window/import_manager_page.h"
#include "main_window/main_menu.h"

#include <QPushButton>

namespace vestra {

namespace {

template <typename Dialog>
void showModally(MainMenu& menu, AppContext& ctx)
{
    Dialog dialog(ctx, &menu, &menu);
    dialog.exec();
}

} // namespace

void installDataImport(MainMenu& menu, AppContext& ctx)
{
    ImportManagerPage* page = menu.importManagerPage;
    QObject::connect(page->MonitoringSystemImportButton, &QPushButton::clicked, &menu,
                     [&menu, &ctx] { showModally<ImportMonitoringSystemData>(menu, ctx); });
    QObject::connect(page->EDSImportButton, &QPushButton::clicked, &menu,
                     [&menu, &ctx] { showModally<ImportEDSData>(menu, ctx); });
    QObject::connect(page->DataAnalysisImportButton, &QPushButton::clicked, &menu,
                     [&menu, &ctx] { showModally<ImportAnalysisData>(menu, ctx); });
    QObject::connect(page->CancelButton, &QPushButton::clicked, &menu, [&ctx] { ctx.cancelFlag = true; });
}

} // namespace vestra
