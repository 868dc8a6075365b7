#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace vestra {

struct AppContext;
class ImportHost;

// Lets the user define a new batch (the "Add a Batch ID" dialog with the id
// filled in); the import learns the outcome by reading the batch row.
using DefineBatch = std::function<void(AppContext& ctx, const QString& batchId)>;
// Opens AddBatch modally over the active window.
void defineBatchInDialog(AppContext& ctx, const QString& batchId);

// Imports batches with their runs: BATCH_ID, EVENT_START_TIME_STEP,
// CONTAMINANT_ID, CONTAMINANT_CONCENTRATION, EVENT_PROFILE, one line per event
// run. Only new batches are imported; each is defined through defineBatch,
// gets a baseline run with its first good line and one event run per line. A
// line that fails its checks drops its batch (runs and row, in one
// transaction) and every later line of it. rowCount counts the runs added
// and kept. Refreshes the batch trees when runs were added.
bool ImportBatchRuns(AppContext& ctx, ImportHost& host, const QString& path, int& rowCount,
                     const DefineBatch& defineBatch = defineBatchInDialog);

// The first time of the batch's polling grid (midnight of the start day, then
// every interval minutes) at or after the event start; empty when that time
// lies after the batch's end.
std::optional<QDateTime> gridTimeAtOrAfter(const QDateTime& eventStart, const QDate& startDay,
                                           const QDateTime& endDate, int intervalMinutes);

} // namespace vestra
