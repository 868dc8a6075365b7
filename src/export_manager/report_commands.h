#pragma once

#include <QStringList>

namespace vestra {

struct AppContext;
class ReportProgress;

// The runs of the ticked result-tree nodes, as the performance reports take
// them: a node whose text holds "Baseline" (in any case) gives a baseline run.
struct ReportRunLists {
    QStringList baseline;
    QStringList simulated;
};

// Looks every ticked node's text up as a run description, in node order;
// nodes that name no run are passed over. False when a look-up fails
// (db.lastError() set).
bool reportRunLists(AppContext& ctx, const QStringList& tickedNodeTexts, ReportRunLists& lists);

// "&Export Analysis Data": asks about trigger accuracy and the summary layout
// and writes the threshold performance report of the ticked runs.
void ExportAnalysisButton_Click(AppContext& ctx, ReportProgress& progress, const QStringList& tickedNodeTexts);
// "Export &Setpoint Sensitivity": asks for a HIGH or LOW setpoint and writes
// the setpoint sensitivity report of the ticked runs.
void Command12_Click(AppContext& ctx, ReportProgress& progress, const QStringList& tickedNodeTexts);
// "&Cancel Export": sets the cancel flag that the running export reads.
void CancelExportButton_Click(AppContext& ctx);

} // namespace vestra
