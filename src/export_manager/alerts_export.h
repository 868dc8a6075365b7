#pragma once

#include <QString>

class QTreeWidget;

namespace vestra {

struct AppContext;
class ExportProgress;

// The threshold that selects the alert status (DETECTION_INDICATOR "1") in
// place of a detection probability.
inline constexpr double kAlertStatusThreshold = -1;

// Writes the alerts file: for every ticked run with archived results, the
// spans in which its tool alerted (probability at least `threshold`, or the
// alert status for kAlertStatusThreshold), an alert ending only after more
// than AlarmBuffer non-alerting steps. Baseline runs list every alert with a
// comment from the event label of its first step; event runs only alerts
// that begin inside the event. Unticks every ticked node it visits. False when
// no ticked node had results, on a cancel, or after an error; a cancel or an
// error leaves no part of the file (one of that name stays as it was).
bool ExportAlerts(AppContext& ctx, ExportProgress& progress, QTreeWidget& tree, const QString& path,
                  double threshold, bool twelveHour);

// "Ex&port Alerts": asks for the file, the threshold and the time format,
// runs ExportAlerts and reports the outcome.
void ExportAlarmsCommand(AppContext& ctx, ExportProgress& progress, QTreeWidget& tree);

} // namespace vestra
