#pragma once

#include <QDateTime>
#include <QString>

namespace vestra {

class Database;
struct AppContext;

// What the archiving of the program and that of the export component do
// differently.
struct ArchiveOptions {
    // Appends "Run ID: " + run id to the batch's log first.
    bool writeBatchLog = true;
    // Fills RELATED_PARAMETER of the archived steps with the step's parameter
    // types in alarm, comma-joined.
    bool relatedParameters = true;
    // Copies PARAMETER_TYPE_RESULTS into PARAMETER_TYPE_RESULTS_ARCHIVE.
    bool archiveParameterTypes = false;
    // Writes the run's data-with-results file when the log-results flag is on.
    bool logExport = true;
    // Shows a failure of the later steps (event status, emptying) on the status
    // line and in the batch log, as the batch runner wants.
    bool reportLateFailures = true;
};

struct ArchiveOutcome {
    // The run's results are in the archive and both live tables are empty.
    bool archived = false;
    // How many result rows were archived.
    qint64 rows = 0;
    // Why not (the database's text).
    QString error;
    // The failure was already shown on the status line and in the batch log;
    // otherwise the caller shows `error` its own way.
    bool reported = false;
};

// Moves the live results of one run (ANALYSIS_RESULTS, PARAMETER_TYPE_RESULTS)
// into ANALYSIS_RESULTS_ARCHIVE under the batch and run, with the archiving
// time, the parameter types in alarm per step and the event status of the
// samples in ANALYSIS_SAMPLES, and empties the live tables. All or nothing:
// on any failure nothing of the run is archived and the live rows stay.
ArchiveOutcome ArchiveResults(AppContext& ctx, const QString& batchId, const QString& runId,
                              const ArchiveOptions& options = {});

// Empties the live result tables (PARAMETER_TYPE_RESULTS first), in the open
// transaction or one of its own. Every run starts with it, so that rows an
// aborted or failed run left behind are never archived under the next one.
bool EmptyResultTables(Database& db);

// The "Setpoint Sensitivity Analysis" configuration: archives the samples of
// the location's first parameter (by PARAMETER_ID) in [windowStart, windowEnd]
// straight into ANALYSIS_RESULTS_ARCHIVE, the value as DETECTION_PROBABILITY
// (0 when not a number). All or nothing; shows its failures on the status
// line ("BAD") and returns false then, or when the parameter has no samples.
bool ArchiveSensitivityData(AppContext& ctx, const QString& batchId, const QString& runId,
                            const QString& locationId, const QDateTime& windowStart,
                            const QDateTime& windowEnd);

} // namespace vestra
