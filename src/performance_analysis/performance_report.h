#pragma once

#include <QStringList>

namespace vestra {

struct AppContext;
class ReportProgress;

// The threshold performance report over the archived results of the baseline
// runs and event runs given by id. Asks for its file, steps the progress bar,
// reads the cancel flag and shows its own messages; true only when the whole
// file was written. triggerAnswer 6 adds the trigger accuracy, basicAnswer 6
// chooses the summary layout. The chosen file is replaced only by a complete
// report. Throws ReportFailure for what it leaves to its caller: settings that
// give no sweep (a zero increment, a maximum below the minimum) and a file that
// cannot be opened.
bool AnalysisReportingExport(AppContext& ctx, ReportProgress& progress, const QStringList& baselineRunList,
                             const QStringList& simRunList, int triggerAnswer, int basicAnswer);

// The setpoint sensitivity report: a step alerts when its archived value is at
// or beyond the swept setpoint (below it for a LOW setpoint).
bool SetpointSensitivityExport(AppContext& ctx, ReportProgress& progress, const QStringList& baselineRunList,
                               const QStringList& simRunList, int triggerAnswer, int basicAnswer, bool lowSetpoint);

} // namespace vestra
