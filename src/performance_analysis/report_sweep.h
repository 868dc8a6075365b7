#pragma once

#include "performance_analysis/report_rows.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace vestra {

class Database;
class Dialogs;
class ReportProgress;

// Alert test of the setpoint sensitivity report: at or below the setpoint for a
// LOW setpoint, at or above it for a HIGH one.
bool SetpointCompare(double value, double setpoint, bool lowSetpoint);
// The same comparison as SQL text.
QString SetpointOperator(bool lowSetpoint);

// The swept values (threshold or setpoint) and the index of each into the
// per-value stores, which hold count() entries.
struct Sweep {
    QList<double> values;
    QList<int> index;
    int count = 0; // N + 1

    // N = (maximum - minimum) / increment rounded half to even; the values from
    // the minimum by repeated addition while not above maximum + increment / 10.
    // Throws ReportFailure for a zero increment or an N outside 0..32767.
    static Sweep of(double minimum, double maximum, double increment);
};

// A failure the report leaves to its caller (sizing the sweep, opening the file).
class ReportFailure : public std::runtime_error {
public:
    explicit ReportFailure(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// What the metric phases read.
struct SweepInputs {
    ReportKind kind = ReportKind::Threshold;
    bool lowSetpoint = false;
    int triggerAnswer = 7;
    double multiplier = 0;
    qint16 alarmBuffer = 5;
    double requiredRatio = 0.1;
    QStringList baselineRuns;
    QList<qint16> pollingRates; // per baseline run position
    QStringList eventRuns;
};

// Ends of a report inside its phases: an error whose text the report shows, or
// a stop after the phase's own message (or a cancel).
struct ReportError {
    QString text;
};
struct ReportStop {};

// Runs the normal-data, alert, user-event and (with event runs) simulated-event
// phases, filling the rows; the cancel flag is read at every yield. Throws
// ReportError or ReportStop.
ClosingFigures runMetricPhases(Database& db, Dialogs& dialogs, const bool& cancelFlag, ReportProgress& progress,
                               const SweepInputs& inputs, const Sweep& sweep, ReportRows& rows);

} // namespace vestra
