#pragma once

#include "platform/job_guard.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace vestra {

struct AppContext;

// What the Launch Manager page lets the runner do to it while a batch executes.
struct SubmitBatchHooks {
    // Shows the run being processed (the page's Run ID box).
    std::function<void(const QString& runId)> showRunId;
    // Switches the page back: "&Execute Batch" on, "&Abort Processing" off.
    // Called on every way out, before the "finished at" box.
    std::function<void()> switchButtonsBack;
};

inline const QString kBatchLogBusyText = QStringLiteral(
    "Another program is executing this batch from this program folder and writing its batch log.  Try again when "
    "it has finished.");

// What an execution holds while it runs: the guard of the shared connection,
// the database's execution lock, and the batch's log in the program folder,
// which programs on other databases may share.
struct HeldExecution {
    HeldJob job;
    std::unique_ptr<FileLock> batchLog;
};

// Takes what an execution of the batch holds. Empty when refused (no
// connection, another job of this program, an execution elsewhere on the
// database, or one of a batch of the same id from the same program folder),
// with `refusal` saying why.
std::optional<HeldExecution> TakeExecution(AppContext& ctx, const QString& batchId, QString& refusal);

// Says that the batch was not executed and why: in a box titled "Submit
// Batch", and red on the status line, where it stands.
void ShowExecutionRefused(AppContext& ctx, const QString& batchId, const QString& refusal);

// Executes the runs of one batch in run order, skipping runs that already have
// archived results: posts the batch's baseline once, prepares each run's data
// set and has it analysed by the batch's EDS tool through the message queue or
// by a built-in setpoint method, archiving each run's results. `start` and
// `end` are the batch's START_DATE and END_DATE; a polling rate of 0 posts the
// baseline as stored. Returns true when every run was processed and, for an
// EDS tool, STOP and SHUTDOWN were answered. Every failure is reported inside
// (boxes, status line, batch log) and gives false; one that ends the execution
// stands red on the status line, also when it was told in a box, and reaches
// the batch log once as "Error: " and that text (after a lost connection: one
// line that names the loss's cause). ctx.batchExecuting is set while it runs;
// ctx.abortFlag ends it at the next run start or reply poll.
// Runs under `execution`, which the caller took with TakeExecution before it
// touched anything the execution owns (its batch log) and holds until it has
// finished with them.
bool SubmitBatch(AppContext& ctx, const HeldExecution& execution, const QString& batchId, const QString& locationId,
                 const QString& configurationId, const QDateTime& start, const QDateTime& end, qint16 pollingRate,
                 const SubmitBatchHooks& hooks = {});

// The same, taking the execution itself for the call. Refused, it shows why
// (ShowExecutionRefused), switches the page back and gives false: nothing
// ran.
bool SubmitBatch(AppContext& ctx, const QString& batchId, const QString& locationId, const QString& configurationId,
                 const QDateTime& start, const QDateTime& end, qint16 pollingRate,
                 const SubmitBatchHooks& hooks = {});

} // namespace vestra
