#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace vestra {

struct AppContext;

// What the export component's own runs of the postings, the event simulation
// and the screening window do differently; the program's calls leave it at
// its defaults.
struct SampleRoutineOptions {
    // When set, a failure's text is written here and nowhere else: no box, no
    // status line, no batch log; the postings then neither let window events
    // run nor heed the abort flag.
    QString* failureText = nullptr;
    // The table the event simulation and the screening window work on:
    // ANALYSIS_SAMPLES, or the snapshot ANALYSIS_SAMPLE_BASE.
    QString sampleTable = QStringLiteral("ANALYSIS_SAMPLES");
    // The event simulation's text for a run without posted samples from its
    // event start on; the export component writes it with one blank.
    QString notPostedText = QStringLiteral("Error inserting events.  Baseline data has not been posted!");
    // How many posted rows the posting on the grid gathers before it writes
    // (and commits) them.
    size_t rowsPerWrite = 4096;
};

// Whether a name is one of the two sample tables of SampleRoutineOptions.
bool isSampleTable(const QString& name);

// The text shown when a posting finds nothing to post.
inline const QString kNoSampleDataText = QStringLiteral("No sample data for this location and/or date range!");

// Fills ANALYSIS_SAMPLES with the baseline readings of a location between
// startDate and endDate (both inclusive) resampled onto the polling grid: steps
// of pollingRate minutes from 12:00 AM of the day of the first reading, one row
// per parameter at every step, a step without a reading holding the parameter's
// last known value and quality (before its first reading the latest stored one,
// or " " when there is none); readings between steps are dropped, and the event
// status of a step reaches all its rows ('-1' over '1'). Refills the snapshot
// ANALYSIS_SAMPLE_BASE with the result and records pollingRate as the batch's
// POLLING_RATE.
// On success startDate comes back as the first grid step and endDate, when
// locationId is not empty, as the last posted step. An empty locationId posts
// every parameter of BASELINE_DATA and leaves endDate and the batch alone.
// A pollingRate below 1 is refused. Failures go to boxes titled "Post Baseline
// Data" when interactive, else to the status line ("BAD") and the batch log of
// batchId; a failure leaves both tables empty and the abort flag as it was.
// Window events run every few hundredths of a second, also while the previous
// posting's rows are removed; while a batch executes, the abort flag ends the
// posting after the next of them (false, no message), but not before the
// previous posting is wholly gone.
bool PostBaselineDataByInterval(AppContext& ctx, const QString& batchId, const QString& locationId,
                                QDateTime& startDate, QDateTime& endDate, bool interactive, int pollingRate,
                                const SampleRoutineOptions& options = {});

// The latest stored reading of a location's parameter at or before timeStep
// (a Null or empty value is passed over, 'NA' is not), trimmed.
struct ParameterValue {
    QString value;
    QString quality;
};
// " " for both when there is none. Empty after an error, which it has shown in
// a box titled "FindParameterValue" (or written to failureText when given).
std::optional<ParameterValue> FindParameterValue(AppContext& ctx, const QString& locationId,
                                                 const QString& parameterId, const QDateTime& timeStep,
                                                 QString* failureText = nullptr);

// Fills ANALYSIS_SAMPLES with the location's BASELINE_DATA rows between
// startDate and endDate as they are stored (no grid, Null and 'NA' readings
// kept), spreads the event status of each time step to all its rows, refills
// ANALYSIS_SAMPLE_BASE, and sets the batch's START_DATE to midnight of the
// first posted day and its POLLING_RATE to 0. On success startDate and endDate
// come back as the first and last posted time steps. Failures are reported as by
// PostBaselineDataByInterval; a failure leaves both tables empty and the batch
// untouched.
bool PostBaselineDataByDateRange(AppContext& ctx, const QString& batchId, const QString& locationId,
                                 QDateTime& startDate, QDateTime& endDate, bool interactive,
                                 const SampleRoutineOptions& options = {});

// How the postings and the event simulation report a failure: interactive, a
// box with boxText titled title (ShowRunFailureBox); in batch mode statusText
// on the status line ("BAD") and logText appended to the batch log of batchId.
// With failureText given, only boxText is written there.
void ReportRunFailure(AppContext& ctx, const QString& batchId, bool interactive, const QString& title,
                      const QString& boxText, const QString& statusText, const QString& logText,
                      QString* failureText = nullptr);

// The batch log of a batch: "Batch-" + batch id + ".txt" in the program folder.
QString BatchLogPath(const AppContext& ctx, const QString& batchId);

} // namespace vestra
