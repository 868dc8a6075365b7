/*
 * Connects the Export Manager page's widgets to the export, delete, filter and report routines.
 * installExportManager creates the handler object once, parented to the page. It also gives
 * AppContext a closure that the batch runner uses to write a run's data with results. Each export
 * button builds a progress object over the same bar and Cancel Export button. Cancel Export only
 * sets ctx.cancelFlag, which the exports read; a right press on the tree selects the node under
 * the pointer and shows its run info.
 */
#include "export_manager/export_manager_handlers.h"

#include "batch_execution/batch_tree.h"
#include "export_manager/alerts_export.h"
#include "export_manager/data_export.h"
#include "export_manager/delete_results.h"
#include "export_manager/export_file.h"
#include "export_manager/filter_criteria.h"
#include "export_manager/report_commands.h"
#include "export_manager/result_tree.h"
#include "export_manager/run_files.h"
#include "export_manager/run_info.h"
#include "foundation/app_context.h"
#include "main_window/export_manager_page.h"
#include "main_window/main_menu.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

namespace vestra {

ExportProgress pageProgress(ExportManagerPage& page)
{
    // Builds a new value on each call over the page's current bar and button.
    return ExportProgress(page.ProgressBar, page.CancelExportButton);
}

// The main window's member: the result tree is the export manager's.
bool MainMenu::LoadTreeView2()
{
    return vestra::LoadTreeView2(m_ctx, *exportManagerPage->TreeView2);
}

ExportManagerHandlers::ExportManagerHandlers(MainMenu& menu, AppContext& ctx)
    : QObject(menu.exportManagerPage), m_menu(menu), m_ctx(ctx), m_page(*menu.exportManagerPage)
{
    QTreeWidget* tree = m_page.TreeView2;
    connect(tree, &QTreeWidget::itemChanged, this, &ExportManagerHandlers::TreeView2_NodeCheck);
    // Installed on the viewport because mouse presses reach the viewport, not the tree widget
    // itself.
    tree->viewport()->installEventFilter(this);
    for (int i = 0; i < int(m_page.FilterCriteriaButton1.size()); ++i)
        connect(m_page.FilterCriteriaButton1[i], &QPushButton::clicked, this,
                [this, i] { FilterCriteriaButton1_Click(i); });
    connect(m_page.DeleteResultsButton, &QPushButton::clicked, this, &ExportManagerHandlers::DeleteResultsButton_Click);
    connect(m_page.ExportAlarmsButton, &QPushButton::clicked, this, &ExportManagerHandlers::ExportAlarmsButton_Click);
    connect(m_page.ExportQueryButton, &QPushButton::clicked, this, &ExportManagerHandlers::ExportQueryButton_Click);
    connect(m_page.CancelExportButton, &QPushButton::clicked, this, &ExportManagerHandlers::CancelExportButton_Click);
    connect(m_page.ExportAnalysisButton, &QPushButton::clicked, this, &ExportManagerHandlers::ExportAnalysisButton_Click);
    connect(m_page.Command12, &QPushButton::clicked, this, &ExportManagerHandlers::Command12_Click);
}

bool ExportManagerHandlers::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_page.TreeView2->viewport() && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        SelectNodeAt(*m_page.TreeView2, static_cast<QMouseEvent*>(event)->position().toPoint());
        showRunInfo(m_ctx, *m_page.TreeView2);
        // Consumes the press, so the tree itself never sees a right press.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ExportManagerHandlers::TreeView2_NodeCheck(QTreeWidgetItem* node)
{
    applyTickRules(*m_page.TreeView2, node);
}

void ExportManagerHandlers::FilterCriteriaButton1_Click(int index)
{
    if (index == 1) {
        m_menu.LoadTreeView2();
        return;
    }
    if (index != 0)
        return;
    // Created once and reused across clicks while it stays loaded.
    if (!m_filter)
        m_filter = new AnalysisReportFilterCriteria(m_ctx, *m_page.TreeView2, &m_menu);
    m_filter->exec();
    // Checked again because the QPointer becomes null if the dialog was deleted during exec; an
    // unloaded dialog is deleted here, so the next click builds a new one.
    if (m_filter && m_filter->isUnloaded())
        delete m_filter;
}

void ExportManagerHandlers::DeleteResultsButton_Click()
{
    DeleteTickedResults(m_ctx, *m_page.TreeView2);
}

void ExportManagerHandlers::ExportAlarmsButton_Click()
{
    ExportProgress progress = pageProgress(m_page);
    ExportAlarmsCommand(m_ctx, progress, *m_page.TreeView2);
}

void ExportManagerHandlers::ExportQueryButton_Click()
{
    ExportQueryCommand(m_ctx, m_page);
}

void ExportManagerHandlers::CancelExportButton_Click()
{
    // Only sets the flag; the running export notices it at its next check.
    m_ctx.cancelFlag = true;
}

void ExportManagerHandlers::ExportAnalysisButton_Click()
{
    PageReportProgress progress(m_page.ProgressBar, m_page.CancelExportButton);
    vestra::ExportAnalysisButton_Click(m_ctx, progress, *m_page.TreeView2);
}

void ExportManagerHandlers::Command12_Click()
{
    PageReportProgress progress(m_page.ProgressBar, m_page.CancelExportButton);
    vestra::Command12_Click(m_ctx, progress, *m_page.TreeView2);
}

void installExportManager(MainMenu& menu, AppContext& ctx)
{
    // No pointer is kept: the page, as parent, owns the object.
    new ExportManagerHandlers(menu, ctx);
    // The batch runner logs a run's data with its results through the page's progress.
    QPointer<ExportManagerPage> page = menu.exportManagerPage;
    ctx.exportRunDataWithResults = [&ctx, page](const QString& folder, const QString& runId, bool eventStatus,
                                                bool twelveHour, bool loggingMode) {
        ExportProgress progress = page ? pageProgress(*page) : ExportProgress();
        return ExportRunDataWithResults(ctx, progress, folder, runId, eventStatus, twelveHour, loggingMode);
    };
}

} // namespace vestra
