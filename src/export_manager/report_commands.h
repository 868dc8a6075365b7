#pragma once

#include "export_manager/export_file.h"
#include "performance_analysis/report_progress.h"

#include <QPointer>
#include <QStringList>

class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace vestra {

struct AppContext;
class Database;

// The runs of the ticked result-tree nodes, as the performance reports take
// them: a run whose description holds "Baseline" (in any case) is a baseline run.
struct ReportRunLists {
    QStringList baseline;
    QStringList simulated;
};

// The ticked-run walk over the tree, in node order; nodes that are no run are
// passed over. False when a look-up fails (db.lastError() set).
bool reportRunLists(Database& db, const QTreeWidget& tree, ReportRunLists& lists);

// The page's progress bar and "&Cancel Export" button as the reports drive
// them; either may be missing (a routine called without the page).
class PageReportProgress : public ReportProgress {
public:
    PageReportProgress(QProgressBar* bar, QPushButton* cancel);

    void setMinimum(float minimum) override;
    void setMaximum(float maximum) override;
    void setValue(float value) override;
    float maximum() const override;
    float value() const override;
    void show() override;
    void hide() override;

private:
    QPointer<QProgressBar> m_bar;
    ExportProgress m_page;
};

// "&Export Analysis Data": asks about trigger accuracy and the summary layout
// and writes the threshold performance report of the ticked runs.
void ExportAnalysisButton_Click(AppContext& ctx, ReportProgress& progress, const QTreeWidget& tree);
// "Export &Setpoint Sensitivity": asks for a HIGH or LOW setpoint and writes
// the setpoint sensitivity report of the ticked runs.
void Command12_Click(AppContext& ctx, ReportProgress& progress, const QTreeWidget& tree);

} // namespace vestra
