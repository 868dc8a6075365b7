#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

class QTreeWidget;

namespace vestra {

struct AppContext;
class ExportManagerPage;
class ExportProgress;

// How the data export rebuilds a run's samples: the baseline posting on the
// polling grid and the event simulation (tests count or fail them).
struct RunPostings {
    std::function<bool(AppContext&, const QString& batchId, const QString& locationId, QDateTime& start,
                       QDateTime& end, bool interactive, int pollingRate)>
        baseline;
    std::function<bool(AppContext&, const QString& batchId, const QString& runId, const QString& locationId,
                       const QDateTime& startEvent, const QString& patternId, const QString& contaminantId,
                       const QString& concentration, const QString& peakExt, bool interactive)>
        event;
};
// PostBaselineDataByInterval and PostEventData.
RunPostings runPostings();

// Writes the data-with-results file of every ticked run after rebuilding its
// samples: the batch's baseline posted on its polling grid (once per batch:
// later event runs copy the snapshot) and, for an event run, its simulated
// event. A run done is unticked; a run whose posting or simulation failed
// keeps its tick and the export goes on, ending False. Stops with False on a
// missing archive, a zero polling rate, a failed file, a cancel or an error.
bool ExportRunDataWithSamples(AppContext& ctx, ExportProgress& progress, QTreeWidget& tree, const QString& folder,
                              bool eventStatus, bool twelveHour, const RunPostings& postings = runPostings());

// "Export Results and &Data": asks for the folder and the options, then
// writes the data-with-results files (ExportRunDataWithSamples, refused while
// a batch executes; the page's commands wait meanwhile) or the run results
// files (ExportRunResults), and reports the outcome.
void ExportQueryCommand(AppContext& ctx, ExportManagerPage& page);

} // namespace vestra
