#pragma once

#include "batch_manager/batch_entries.h"

#include <QString>
#include <functional>

namespace vestra {

struct AppContext;

// What creation does around its work. The test seams stand for faults and
// races that cannot be produced on demand otherwise.
struct CreateBatchOptions {
    // Rebuilds the Launch Manager and Export Manager batch trees after a batch
    // was created.
    std::function<void()> reloadBatchTrees;
    // Shows the entries that validation and creation wrote back (moved event
    // starts, the batch's start date) while the command still runs.
    std::function<void(const BatchEntries&)> showEntries;
    // Test seam: the n-th run insert of a creation (1 = the baseline run)
    // fails as a database error would.
    int failAtInsert = 0;
    // Test seam: runs inside the creation's transaction once the run numbers
    // are taken, before the batch's rows are committed.
    std::function<void()> whileNumbering;
};

// Writes a batch from the page's entries: its ANALYSIS_BATCHES row, its
// baseline run and one event run per combination of event start, contaminant
// row and event profile (each list up to its first blank entry), numbered on
// from the highest RUN_ID of all batches. All of it is written in one
// transaction or nothing is. Shows its own box for every refusal and failure.
// Writes the day of the location's first baseline time step into
// entries.startDate. Returns the number of runs written (the baseline run
// included), or 0.
qint16 CreateBatchAndRuns(AppContext& ctx, BatchEntries& entries, const CreateBatchOptions& options = {});

// Writes one ANALYSIS_RUNS row: with `baseline` only the batch, number and
// description, else the event start (a month-first date and time), the
// contaminant, its concentration, the event profile and the peak extension.
// Commits at once unless the caller holds a transaction. On failure shows the
// database's text titled "Insert Run" and returns false.
bool InsertRun(AppContext& ctx, const QString& batchId, qint32 runNumber, const QString& description, bool baseline,
               const QString& eventStart, const QString& contaminantId, const QString& concentration,
               const QString& patternId, const QString& peakExtension);

// The "Create Batch/Run&s" command: under the busy pointer it checks the Batch
// ID and the polling interval, validates every entry and creates the batch
// with its runs, ending with "Batch ID and Runs created.". The entries keep
// what validation and creation wrote back into them.
void CreateBatchRunsCommand(AppContext& ctx, BatchEntries& entries, const CreateBatchOptions& options = {});

} // namespace vestra
