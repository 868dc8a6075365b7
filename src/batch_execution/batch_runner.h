#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

namespace vestra {

struct AppContext;

// What the Launch Manager page lets the runner do to it while a batch executes.
struct SubmitBatchHooks {
    // Shows the run being processed (the page's Run ID box).
    std::function<void(const QString& runId)> showRunId;
    // Switches the page back: "&Execute Batch" on, "&Abort Processing" off.
    // Called on every way out, before the "finished at" box.
    std::function<void()> switchButtonsBack;
    // Called when the execution was refused before it started (its box says
    // why): nothing ran and nothing needs undoing.
    std::function<void(const QString& reason)> refused;
};

// Executes the runs of one batch in run order, skipping runs that already have
// archived results: posts the batch's baseline once, prepares each run's data
// set and has it analysed by the batch's EDS tool through the message queue or
// by a built-in setpoint method, archiving each run's results. `start` and
// `end` are the batch's START_DATE and END_DATE; a polling rate of 0 posts the
// baseline as stored. Returns true when every run was processed and, for an
// EDS tool, STOP and SHUTDOWN were answered. Every failure is reported inside
// (boxes, status line, batch log) and gives false. ctx.batchExecuting is set
// while it runs; ctx.abortFlag ends it at the next run start or reply poll.
bool SubmitBatch(AppContext& ctx, const QString& batchId, const QString& locationId, const QString& configurationId,
                 const QDateTime& start, const QDateTime& end, qint16 pollingRate,
                 const SubmitBatchHooks& hooks = {});

} // namespace vestra
