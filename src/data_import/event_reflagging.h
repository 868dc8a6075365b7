#pragma once

#include <QString>

class QLabel;

namespace vestra {

struct AppContext;

// Rebuilds a run's simulated data (its batch's baseline data on the polling
// grid, or as stored when the polling rate is 0, then its event) in
// ANALYSIS_SAMPLES and copies the event marks onto the run's archived
// results: EVENT_STATUS becomes '1' at the time steps where a sample holds
// '1', and empty elsewhere. The batch row is not touched. Progress captions go
// to `status` (the ImportStatus label of the event-simulation import dialog;
// may be null). False after a failure box; a failed posting leaves the
// archive as it was. Refused while a batch executes (both use the working
// sample tables).
bool FlagEventsInResultsArchive(AppContext& ctx, QLabel* status, const QString& runId);

} // namespace vestra
