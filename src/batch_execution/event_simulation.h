#pragma once

#include "batch_execution/baseline_posting.h"

#include <QDateTime>
#include <QString>

namespace vestra {

struct AppContext;

// Superimposes one simulated contamination event on ANALYSIS_SAMPLES: from the
// first posted time step at or after startEvent, one step of the event profile
// patternId per posted time step, every sample of the location's parameters
// takes the value of its type's reaction factor to contaminantId (X being the
// concentration times the step's fraction of the peak, at most 1), held within
// the type's limits and rounded to 4 decimals, and is marked '1'.
// concentration and peakExt are the run's texts; both must read as numbers
// (peakExt has no other effect). In batch mode (interactive false) the event's
// header lines go to the batch log first and failures go to the status line and
// the batch log; interactive, failures show in boxes titled "Post Event Data".
// A reaction factor that is not an arithmetic expression in X is refused with
// the box titled "Event Simulation" in either mode (ShowRunFailureBox), before
// any sample changes.
// True when the whole profile is applied and the samples go on past its last
// step. When they do not, the applied steps stay and the result is false; any
// other failure leaves the samples as they were.
bool PostEventData(AppContext& ctx, const QString& batchId, const QString& runId, const QString& locationId,
                   const QDateTime& startEvent, const QString& patternId, const QString& contaminantId,
                   const QString& concentration, const QString& peakExt, bool interactive,
                   const SampleRoutineOptions& options = {});

} // namespace vestra
