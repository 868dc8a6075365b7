/*
 * Connects the Import Manager page's buttons to their work. Three buttons each open their own
 * import dialog modally. The baseline button runs BaselineDataImportClick through a PageHost built
 * over the page. Cancel raises ctx.cancelFlag for a running import to notice. PageHost turns the
 * host's progress and importing calls into progress-bar and button state, so the import itself
 * never touches the page's widgets.
 */
#include "data_import/install_data_import.h"

#include "data_import/baseline_import.h"
#include "data_import/import_dialogs.h"
#include "foundation/app_context.h"
#include "main_window/import_manager_page.h"
#include "main_window/main_menu.h"

#include <QProgressBar>
#include <QPushButton>

namespace vestra {

namespace {

// Builds the dialog on the stack with the context and the menu given for both pointer arguments.
// exec blocks until the dialog closes, and the dialog is destroyed on return.
template <typename Dialog>
void showModally(MainMenu& menu, AppContext& ctx)
{
    Dialog dialog(ctx, &menu, &menu);
    dialog.exec();
}

// The page as the baseline import's host: ProgressBar1 and the Cancel button;
// the page's import buttons wait while an import runs.
class PageHost : public ImportHost {
public:
    explicit PageHost(ImportManagerPage& page) : m_page(page) {}
    void startProgress(int maximum) override
    {
        m_page.ProgressBar1->setMinimum(0);
        m_page.ProgressBar1->setValue(0);
        // A maximum of 0 or less is raised to 1 so the bar never gets an empty range; for example,
        // startProgress(0) sets the range to 0..1.
        m_page.ProgressBar1->setMaximum(std::max(maximum, 1));
        m_page.ProgressBar1->setVisible(true);
        m_page.CancelButton->setVisible(true);
        m_page.CancelButton->setEnabled(true);
    }
    void advanceProgress() override { m_page.ProgressBar1->setValue(m_page.ProgressBar1->value() + 1); }
    void endProgress() override
    {
        m_page.ProgressBar1->setVisible(false);
        m_page.CancelButton->setVisible(false);
    }
    void setImporting(bool importing) override
    {
        // All four import buttons are disabled while importing so no second import starts over a
        // running one; hiding Cancel is left to endProgress.
        for (QPushButton* button : {m_page.BaselineDataImportButton, m_page.MonitoringSystemImportButton,
                                    m_page.EDSImportButton, m_page.DataAnalysisImportButton})
            button->setEnabled(!importing);
        if (importing) {
            m_page.CancelButton->setVisible(true);
            m_page.CancelButton->setEnabled(true);
        }
    }

private:
    ImportManagerPage& m_page;
};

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
    // The shared_ptr copy held by the lambda keeps the host alive as long as the connection lives;
    // the host refers to the page, which must outlive it.
    auto host = std::make_shared<PageHost>(*page);
    QObject::connect(page->BaselineDataImportButton, &QPushButton::clicked, &menu,
                     [&ctx, host] { BaselineDataImportClick(ctx, *host); });
    // Cancel only raises the flag; the running import reads it and stops on its own.
    QObject::connect(page->CancelButton, &QPushButton::clicked, &menu, [&ctx] { ctx.cancelFlag = true; });
}

} // namespace vestra
