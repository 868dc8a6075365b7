#pragma once

#include "export_manager/filter_criteria.h"

#include <QObject>
#include <QPointer>

class QTreeWidgetItem;

namespace vestra {

struct AppContext;
class ExportManagerPage;
class ExportProgress;
class MainMenu;

// The progress bar and Cancel Export button of the page.
ExportProgress pageProgress(ExportManagerPage& page);

// The behaviour of the Export Manager page: the result tree's tick rules and
// Run Info, the filter, the deletion and the exports. Owned by the page.
class ExportManagerHandlers : public QObject {
    Q_OBJECT
public:
    ExportManagerHandlers(MainMenu& menu, AppContext& ctx);

    // 0 opens the filter dialog, 1 rebuilds the full tree.
    void FilterCriteriaButton1_Click(int index);
    void DeleteResultsButton_Click();
    void ExportAlarmsButton_Click();
    void ExportQueryButton_Click();
    void CancelExportButton_Click();
    void ExportAnalysisButton_Click();
    void Command12_Click();

    // The filter dialog while it is loaded (shown or hidden).
    AnalysisReportFilterCriteria* filterDialog() const { return m_filter; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TreeView2_NodeCheck(QTreeWidgetItem* node);

    MainMenu& m_menu;
    AppContext& m_ctx;
    ExportManagerPage& m_page;
    QPointer<AnalysisReportFilterCriteria> m_filter;
};

// Attaches the page's handlers to the Export Manager page and lends the
// per-run data export to the results archive (AppContext).
void installExportManager(MainMenu& menu, AppContext& ctx);

} // namespace vestra
