#include "batch_execution/run_processing.h"

#include "batch_execution/baseline_posting.h"
#include "batch_execution/eds_launch.h"
#include "batch_execution/eds_messages.h"
#include "batch_execution/event_simulation.h"
#include "batch_execution/log_file.h"
#include "batch_execution/results_archive.h"
#include "batch_execution/sample_time.h"
#include "batch_execution/screening.h"
#include "batch_execution/setpoint_detector.h"
#include "batch_execution/status_line.h"
#include "foundation/app_context.h"
#include "foundation/text_format.h"

#include <algorithm>
#include <optional>
#include <utility>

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

// The run's own text when the event simulation or the screening window
// failed, red, with the cause after it when the connection was lost: later
// statements no longer give the cause. A failure that the routine told in its
// box stands red instead (badTexts: the status line's count before the call).
bool stepFailed(AppContext& ctx, quint64 badTexts, const QString& text)
{
    if (!StatusHoldsFailureBoxSince(ctx, badTexts)) {
        Database& db = ctx.db();
        ShowSystemMessage(ctx, TextWithCause(text, db.isLost() ? db.lossCause() : QString()), kBad);
    }
    return false;
}

bool postBaseline(AppContext& ctx, BatchExecution& batch)
{
    if (batch.pollingRate == 0)
        return PostBaselineDataByDateRange(ctx, batch.batchId, batch.locationId, batch.start, batch.end, true);
    return PostBaselineDataByInterval(ctx, batch.batchId, batch.locationId, batch.start, batch.end, false,
                                      batch.pollingRate);
}

// The time steps of the snapshot an event run can reach, when they can be
// told before the event is simulated: on the polling grid every step has its
// rows, so the event covers the profile's steps from the first posted step at
// or after its start (the first with readings may lie days later), and the
// screening window lies within the days EDSStart before and EDSEnd after
// them, whatever their sign. Empty: the whole snapshot.
std::optional<std::pair<QDateTime, QDateTime>> reachableSteps(AppContext& ctx, const BatchExecution& batch,
                                                                const BatchRun& run, bool& failed)
{
    failed = false;
    const Settings& s = ctx.settings;
    if (batch.pollingRate <= 0 || !run.eventStart.isValid() || !s.EDSStart || !s.EDSEnd)
        return std::nullopt;
    Query q(ctx.db());
    if (!q.exec(QStringLiteral("SELECT MIN(TIME_STEP) FROM ANALYSIS_SAMPLE_BASE WHERE TIME_STEP >= ?"),
                {run.eventStart})
        || !q.next()) {
        failed = true;
        return std::nullopt;
    }
    // Past the snapshot's last step the event finds nothing to cover.
    const QDateTime firstStep = q.isNull(0) ? run.eventStart : q.dateTime(0);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM PATTERNS WHERE PATTERN_ID = ?"), {run.patternId}) || !q.next()) {
        failed = true;
        return std::nullopt;
    }
    // The event's steps and the one after them lie before lastReached; the
    // window opens on the day EDSStart days before the event's first step and
    // closes at the end of the day EDSEnd days after its last. An hour either
    // side allows for a change of clocks.
    const qint64 day = 24 * 3600;
    const qint64 hour = 3600;
    const QDateTime lastReached = firstStep.addSecs((q.value(0).toLongLong() + 1) * batch.pollingRate * 60);
    const QDateTime opening = wallClockTime(firstStep.addSecs(-qint64(*s.EDSStart * day)).date());
    const QDateTime closing = wallClockTime(lastReached.addSecs(qint64(*s.EDSEnd * day)).date(), QTime(23, 59));
    return std::make_pair(std::min(firstStep, opening).addSecs(-hour), std::max(lastReached, closing).addSecs(hour));
}

SampleSpans normalized(SampleSpans spans)
{
    std::sort(spans.begin(), spans.end());
    SampleSpans out;
    for (const auto& [from, to] : spans) {
        if (from > to)
            continue;
        if (!out.empty() && from <= out.back().second + 1)
            out.back().second = std::max(out.back().second, to);
        else
            out.push_back({from, to});
    }
    return out;
}

SampleSpans intersected(const SampleSpans& a, const SampleSpans& b)
{
    SampleSpans out;
    for (const auto& [from, to] : a)
        for (const auto& [otherFrom, otherTo] : b)
            out.push_back({std::max(from, otherFrom), std::min(to, otherTo)});
    return normalized(std::move(out));
}

// The times of a that b does not cover; b in order.
SampleSpans without(const SampleSpans& a, const SampleSpans& b)
{
    SampleSpans out;
    for (const auto& [from, to] : a) {
        SampleSeconds rest = from;
        for (const auto& [otherFrom, otherTo] : b) {
            if (otherTo < rest || otherFrom > to)
                continue;
            if (otherFrom > rest)
                out.push_back({rest, otherFrom - 1});
            rest = std::max(rest, otherTo + 1);
        }
        if (rest <= to)
            out.push_back({rest, to});
    }
    return normalized(std::move(out));
}

const QString kSnapshotInsert = QStringLiteral("INSERT INTO ANALYSIS_SAMPLES (TIME_STEP, PARAMETER_ID, SAMPLE_VALUE, "
                                               "SAMPLE_QUALITY, EVENT_STATUS) "
                                               "SELECT TIME_STEP, PARAMETER_ID, SAMPLE_VALUE, SAMPLE_QUALITY, ? "
                                               "FROM ANALYSIS_SAMPLE_BASE");

// Brings ANALYSIS_SAMPLES from the steps it holds after the previous event
// run to the target steps: the steps the previous event marked, and the steps
// not wanted any more, go; the steps missing come from the snapshot. Rows are
// told by their time steps only, so that whatever the snapshot holds at a step
// comes back exactly.
bool restoreHeldSteps(Database& db, const SampleSpans& held, const SampleSpans& target)
{
    Query marked(db);
    if (!marked.exec(QStringLiteral("SELECT MIN(TIME_STEP), MAX(TIME_STEP) FROM ANALYSIS_SAMPLES "
                                    "WHERE EVENT_STATUS IS NULL OR EVENT_STATUS <> ?"),
                     {QStringLiteral("0")}))
        return false;
    SampleSpans pristine = held;
    if (marked.next() && !marked.isNull(0))
        pristine = without(held, {{sampleSeconds(marked.value(0)), sampleSeconds(marked.value(1))}});
    if (marked.failed())
        return false;
    marked.finish();
    const SampleSpans kept = intersected(pristine, target);
    for (const auto& [from, to] : without(held, kept))
        if (!db.exec(QStringLiteral("DELETE FROM ANALYSIS_SAMPLES WHERE TIME_STEP >= ? AND TIME_STEP <= ?"),
                     {sampleBindable(from), sampleBindable(to)}))
            return false;
    for (const auto& [from, to] : without(target, kept))
        if (!db.exec(kSnapshotInsert + QStringLiteral(" WHERE TIME_STEP >= ? AND TIME_STEP <= ?"),
                     {QStringLiteral("0"), sampleBindable(from), sampleBindable(to)}))
            return false;
    return true;
}

// The run starts from the baseline snapshot with every event mark cleared,
// with nothing left in the result tables by a run that did not finish. An
// event run takes the steps it can reach, and the snapshot's first and last
// steps, which bound its screening window; reloaded tells those steps (none
// when the run takes the whole snapshot).
bool reloadSnapshot(AppContext& ctx, const BatchExecution& batch, const BatchRun& run,
                    const std::optional<SampleSpans>& held, std::optional<SampleSpans>& reloaded)
{
    Database& db = ctx.db();
    bool failed = false;
    const auto reach = run.baseline ? std::nullopt : reachableSteps(ctx, batch, run, failed);
    if (failed)
        return false;
    Transaction tx(db);
    if (!tx.isOpen() || !EmptyResultTables(db))
        return false;
    if (!reach || !held) {
        if (!db.exec(QStringLiteral("DELETE FROM ANALYSIS_SAMPLES")))
            return false;
        if (run.baseline)
            return tx.commit();
        if (!reach)
            return db.exec(kSnapshotInsert, {QStringLiteral("0")}) && tx.commit();
    }
    Query bounds(db);
    if (!bounds.exec(timeSpanSql(QStringLiteral("ANALYSIS_SAMPLE_BASE"))))
        return false;
    const QDateTime first = bounds.next() ? bounds.dateTime(0) : QDateTime();
    const QDateTime last = bounds.dateTime(1);
    if (bounds.failed())
        return false;
    bounds.finish();
    SampleSpans target = {{sampleSeconds(reach->first), sampleSeconds(reach->second)}};
    if (first.isValid())
        target.insert(target.end(), {{sampleSeconds(first), sampleSeconds(first)},
                                     {sampleSeconds(last), sampleSeconds(last)}});
    reloaded = normalized(std::move(target));
    if (held)
        return restoreHeldSteps(db, *held, *reloaded) && tx.commit();
    const QVariantList range = {QStringLiteral("0"), reach->first, reach->second};
    return db.exec(kSnapshotInsert + QStringLiteral(" WHERE TIME_STEP >= ? AND TIME_STEP <= ?"), range)
        && db.exec(kSnapshotInsert + QStringLiteral(" WHERE (TIME_STEP = ? OR TIME_STEP = ?) "
                                                    "AND (TIME_STEP < ? OR TIME_STEP > ?)"),
                   QVariantList{QStringLiteral("0"), first, last, reach->first, reach->second})
        && tx.commit();
}

// The steps left by the cut to the window (strictly inside it).
SampleSpans cutSteps(const SampleSpans& steps, const QDateTime& windowStart, const QDateTime& windowEnd)
{
    if (!windowStart.isValid() || !windowEnd.isValid())
        return {};
    return intersected(steps, {{sampleSeconds(windowStart) + 1, sampleSeconds(windowEnd) - 1}});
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
        // START waits on the queue before the tool is started. A tool that
        // could not be started fails the run at once: nothing would answer.
        if (!SendToEds(ctx, QStringLiteral("START ") + location, batch.configFilePath))
            return false;
        const QString launchFile = LaunchFilePath(ctx.currentEdsDataFolder, ctx.currentEdsId);
        if (!CreateLaunchFile(ctx, launchFile) || !LaunchBatchFile(ctx, launchFile))
            return false;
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
    if (q.failed())
        return runFailed(ctx, batch, q.lastError().text);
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
    // Whatever fails below leaves the samples unknown.
    const std::optional<SampleSpans> held = std::exchange(batch.heldSteps, std::nullopt);
    std::optional<SampleSpans> reloaded;
    if (!reloadSnapshot(ctx, batch, run, held, reloaded))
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
        const quint64 badTexts = ctx.statusBadTexts;
        if (!PostEventData(ctx, batch.batchId, run.runId, batch.locationId, run.eventStart, run.patternId,
                           run.contaminantId, run.concentration, QStringLiteral("0"), false))
            return stepFailed(ctx, badTexts,
                              QStringLiteral("Error occurred while simulating events in the baseline data."));
        if (!ScreenEventData(ctx, windowStart, windowEnd))
            return stepFailed(ctx, badTexts,
                              QStringLiteral("Error occurred while attempting to determine event start and end "
                                             "timesteps."));
        if (!cutToWindow(db, windowStart, windowEnd))
            return runFailed(ctx, batch, db.lastError().text);
        // The built-in methods only read the samples; an outside tool may
        // change them, so the run after its run reloads what it needs.
        if (reloaded && batch.configFileName.isEmpty())
            batch.heldSteps = cutSteps(*reloaded, windowStart, windowEnd);
    }

    if (!batch.configFileName.isEmpty())
        return analyseWithTool(ctx, batch, windowStart, windowEnd);
    return analyseBuiltIn(ctx, batch, run, windowStart, windowEnd);
}

} // namespace vestra
