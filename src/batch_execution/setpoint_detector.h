#pragma once

#include <QDateTime>
#include <QString>

namespace vestra {

struct AppContext;

// The built-in detector of the "Setpoint Algorithm" configuration: tests every
// sample of the location in [windowStart, windowEnd] (both included) against
// its parameter's LO and HI setpoints and writes, per time step (the minute),
// one ANALYSIS_RESULTS row under 'VESTRA' and one PARAMETER_TYPE_RESULTS row
// per parameter type in alarm. Rows left in the two tables by an earlier run
// are removed first. Shows its failures on the status line ("BAD") and returns
// false when there were no samples, the abort flag was set, or a read or write
// failed; true when every time step of the window was written.
bool RunSetpointAlgorithm(AppContext& ctx, const QString& locationId, const QDateTime& windowStart,
                          const QDateTime& windowEnd);

} // namespace vestra
