#include "batch_execution/run_processing.h"

#include "batch_execution/baseline_posting.h"
#include "batch_execution/eds_launch.h"
#include "batch_execution/eds_messages.h"
#include "batch_execution/event_simulation.h"
#include "batch_execution/log_file.h"
#include "batch_execution/results_archive.h"
#include "batch_execution/screening.h"
#include "batch_execution/setpoint_detector.h"
#include "batch_execution/status_line.h"
#include "foundation/app_context.h"
#include "foundation/text_format.h"

namespace vestra {

namespace {

const QString kBad = QStringLiteral("BAD");
const QString kNormal = QStringLiteral("NORMAL");

// What every failure of the run's own statements does: the database's text
// red on the status line and in the batch log.
bool runFailed(AppContext& ctx, const BatchExecution& batch, const QString& error)
{
    ShowSystemMessage(ctx, error, kBad);
    WriteLogFile(ctx.dialogs, QStringLiteral("Error: ") + error, 3, BatchLogPath(ctx, batch.batchId));
    return false;
}

bool postBaseline(AppContext& ctx, BatchExecution& batch)
{
    if (batch.pollingRate == 0)
        return PostBaselineDataByDateRange(ctx, batch.batchId, batch.locationId, batch.start, batch.end, true);
    return PostBaselineDataByInterval(ctx, batch.batchId, batch.locationId, batch.start, batch.end, false,
                                      batch.pollingRate);
}

// The run starts from the baseline snapshot with every event mark cleared,
// with nothing left in the result tables by a run that did not finish.
bool reloadSnapshot(Database& db, bool baseline)
{
    Transaction tx(db);
    return tx.isOpen() && EmptyResultTables(db) && db.exec(QStringLiteral("DELETE FROM ANALYSIS_SAMPLES"))
        && (baseline
            || db.exec(QStringLiteral("INSERT INTO ANALYSIS_SAMPLES (TIME_STEP, PARAMETER_ID, SAMPLE_VALUE, "
                                      "SAMPLE_QUALITY, EVENT_STATUS) "
                                      "SELECT TIME_STEP, PARAMETER_ID, SAMPLE_VALUE, SAMPLE_QUALITY, ? "
                                      "FROM ANALYSIS_SAMPLE_BASE ORDER BY ID"),
                       {QStringLiteral("0")}))
        && tx.commit();
}

// Keeps only the samples strictly inside the window; a window without an end
// keeps none.
bool cutToWindow(Database& db, const QDateTime& windowStart, const QDateTime& windowEnd)
{
    if (!windowStart.isValid() || !windowEnd.isValid())
        return db.exec(QStringLiteral("DELETE FROM ANALYSIS_SAMPLES"));
    return db.exec(QStringLiteral("DELETE FROM ANALYSIS_SAMPLES "
                                  "WHERE TIME_STEP IS NULL OR TIME_STEP <= ? OR TIME_STEP >= ?"),
                   {windowStart, windowEnd});
}

QString timeStepArgument(const QDateTime& step)
{
    return step.isValid() ? formatDate(step, DateMask::DateTimeAmPm).toUpper() : QString();
}

// Sends one message to the tool and waits for its reply.
bool exchange(AppContext& ctx, const QString& message, const QString& argument, const QString& reply)
{
    return SendToEds(ctx, message, argument) && WaitForEdsReply(ctx, reply);
}

bool analyseWithTool(AppContext& ctx, const BatchExecution& batch, const QDateTime& windowStart,
                     const QDateTime& windowEnd)
{
    const QString location = batch.locationId;
    if (ctx.edsLaunched) {
        if (!exchange(ctx, QStringLiteral("RESTART ") + location, batch.configFilePath,
                      QStringLiteral("RESTART ") + location + QStringLiteral(" COMPLETED")))
            return false;
    } else {
        // START waits on the queue before the tool is started.
        if (!SendToEds(ctx, QStringLiteral("START ") + location, batch.configFilePath))
            return false;
        const QString launchFile = LaunchFilePath(ctx.currentEdsDataFolder, ctx.currentEdsId);
        if (CreateLaunchFile(ctx, launchFile) && LaunchBatchFile(ctx, launchFile))
            ctx.edsLaunched = true;
        if (!WaitForEdsReply(ctx, QStringLiteral("START ") + location + QStringLiteral(" COMPLETED")))
            return false;
    }
    return exchange(ctx, QStringLiteral("TIMESTEP START"), timeStepArgument(windowStart),
                    QStringLiteral("TIMESTEP START PROCESSED"))
        && exchange(ctx, QStringLiteral("TIMESTEP END"), timeStepArgument(windowEnd),
                    QStringLiteral("TIMESTEP END PROCESSED"));
}

bool analyseBuiltIn(AppContext& ctx, const BatchExecution& batch, const BatchRun& run, const QDateTime& windowStart,
                    const QDateTime& windowEnd)
{
    Query q(ctx.db());
    if (!q.exec(QStringLiteral("SELECT CONFIGURATION_ID FROM ANALYSIS_BATCHES WHERE BATCH_ID = ?"), {batch.batchId}))
        return runFailed(ctx, batch, q.lastError().text);
    const QString configuration = q.next() ? q.text(0).trimmed() : QString();
    q.finish();
    if (configuration == QLatin1String("Setpoint Algorithm")) {
        if (!RunSetpointAlgorithm(ctx, batch.locationId, windowStart, windowEnd))
            return false;
        const ArchiveOutcome archived = ArchiveResults(ctx, ctx.currentBatchId, ctx.currentRunId);
        if (!archived.archived && !archived.reported)
            return runFailed(ctx, batch, archived.error);
        return true;
    }
    if (!ArchiveSensitivityData(ctx, batch.batchId, run.runId, batch.locationId, windowStart, windowEnd))
        return false;
    if (ctx.logResultsFlag && ctx.exportRunDataWithResults)
        ctx.exportRunDataWithResults(ctx.logOutputFolder, run.runId, true, true, true);
    return true;
}

} // namespace

bool ProcessRun(AppContext& ctx, BatchExecution& batch, const BatchRun& run)
{
    Database& db = ctx.db();
    if (!reloadSnapshot(db, run.baseline))
        return runFailed(ctx, batch, db.lastError().text);

    QDateTime windowStart;
    QDateTime windowEnd;
    if (run.baseline) {
        ShowSystemMessage(ctx, QStringLiteral("Analyzing Baseline Data"), kNormal);
        windowStart = batch.start;
        windowEnd = batch.end;
        if (!postBaseline(ctx, batch))
            return false;
    } else {
        ShowSystemMessage(ctx, QStringLiteral("Analyzing Run Data"), kNormal);
        if (!PostEventData(ctx, batch.batchId, run.runId, batch.locationId, run.eventStart, run.patternId,
                           run.contaminantId, run.concentration, QStringLiteral("0"), false)) {
            ShowSystemMessage(ctx, QStringLiteral("Error occurred while simulating events in the baseline data."), kBad);
            return false;
        }
        if (!ScreenEventData(ctx, windowStart, windowEnd)) {
            ShowSystemMessage(ctx, QStringLiteral("Error occurred while attempting to determine event start and end "
                                                  "timesteps."),
                              kBad);
            return false;
        }
        if (!cutToWindow(db, windowStart, windowEnd))
            return runFailed(ctx, batch, db.lastError().text);
    }

    if (!batch.configFileName.isEmpty())
        return analyseWithTool(ctx, batch, windowStart, windowEnd);
    return analyseBuiltIn(ctx, batch, run, windowStart, windowEnd);
}

} // namespace vestra
