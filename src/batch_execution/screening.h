#pragma once

#include "batch_execution/baseline_posting.h"

#include <QDateTime>

namespace vestra {

struct AppContext;

// The screening window of the event in ANALYSIS_SAMPLES: from 12:00 AM of the
// day EDSStart days before the first sample marked '1' to 11:59 PM of the day
// EDSEnd days after the last one, cut to the first and last posted samples. An
// empty setting gives the first (last) posted sample; without marked samples
// the start is the first posted sample and endDate stays as passed.
// The settings are those of ctx.settings.
// False after an error (shown in a box titled "Screen Event Data",
// ShowRunFailureBox), with both arguments unchanged.
bool ScreenEventData(AppContext& ctx, QDateTime& startDate, QDateTime& endDate,
                     const SampleRoutineOptions& options = {});

} // namespace vestra
