#pragma once

#include <QString>

class QTreeWidget;

namespace vestra {

struct AppContext;
class ExportProgress;

// Writes <folder>/Run_<runId>_DataWithResults.csv: one line per time step of
// the run's archived results that has samples in ANALYSIS_SAMPLES, one field
// per parameter (empty where the step has no sample of it), then the archived
// result of that step (NA when there is none at that minute). Time steps as
// 'mm/dd/yyyy hh:mi am' (twelveHour) or 'mm/dd/yyyy hh24:mi'. A failure's box
// (titled "Data Export") ends its text as a sentence before " Run ID: " and the
// run id; in logging mode failures go to the status line instead. True when the
// whole file was written; sets ctx.logOutputFolder once the folder exists.
bool ExportRunDataWithResults(AppContext& ctx, ExportProgress& progress, const QString& folder,
                              const QString& runId, bool eventStatus, bool twelveHour, bool loggingMode);

// Writes <folder>/Run_<id>_Results.csv for every ticked run that has archived
// results, and unticks every ticked node. False after a folder failure, an
// error or a cancel (later nodes keep their ticks).
bool ExportRunResults(AppContext& ctx, ExportProgress& progress, QTreeWidget& tree, const QString& folder,
                      bool eventStatus, bool twelveHour);

// The folder test of the per-run exports: an existing folder with files
// passes, any other is created; when that fails "Error creating export
// folder." is shown. Stores the folder as the log output folder on success.
bool prepareExportFolder(AppContext& ctx, const QString& folder);

} // namespace vestra
