#pragma once

#include <QString>

namespace vestra {

struct AppContext;

// Writes the baseline sample grid: every time step of BASELINE_DATA (all
// locations) as a line with one field per parameter (empty where the step
// has no sample of it). Lines are labelled by a clock that starts at the first
// time step and advances `interval` minutes per line; the status line shows
// each label. Ends with "DONE"; false with a box titled "ExportSamples" on
// failure, which leaves no file (a grid without samples is its header alone).
// A developer tool: the Tool Bag calls it.
bool ExportSamples(AppContext& ctx, const QString& path, const QString& interval);

} // namespace vestra
