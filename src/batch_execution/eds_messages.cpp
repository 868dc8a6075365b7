#include "batch_execution/eds_messages.h"

#include "batch_execution/baseline_posting.h"
#include "batch_execution/log_file.h"
#include "batch_execution/results_archive.h"
#include "batch_execution/status_line.h"
#include "foundation/app_context.h"
#include "platform/event_yield.h"
#include "platform/mouse_pointer.h"

#include <QElapsedTimer>
#include <QThread>

namespace vestra {

namespace {

const QString kTimestepEndProcessed = QStringLiteral("TIMESTEP END PROCESSED");
const QString kNoResultsFromEds = QStringLiteral("No Results From EDS!");

std::chrono::milliseconds& responseUnit()
{
    static std::chrono::milliseconds unit{60000};
    return unit;
}

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool pollFailed(AppContext& ctx, const QString& text)
{
    ShowSystemMessage(ctx, text, QStringLiteral("BAD"));
    ResetMousePointer();
    return false;
}

// Archives the current run when its last time step was reported processed.
// A failure the archive did not report itself fails the poll; one it reported
// (after the results were read) leaves the run for the next execution and the
// wait goes on as answered. No result for a data set with samples fails the
// run, which stays unarchived: a tool that never got the run's start (one
// left over from an earlier execution took it, say) answers without results.
bool archiveCurrentRun(AppContext& ctx)
{
    const ArchiveOutcome outcome = ArchiveResults(ctx, ctx.currentBatchId, ctx.currentRunId);
    if (!outcome.archived)
        return outcome.reported || pollFailed(ctx, outcome.error);
    if (outcome.rows > 0)
        return true;
    // The run's data set: samples there were to be detected on.
    Query samples(ctx.db());
    if (!samples.exec(QStringLiteral("SELECT 1 FROM ANALYSIS_SAMPLES LIMIT 1")))
        return pollFailed(ctx, ctx.db().lastError().text);
    if (!samples.next())
        return !samples.failed() || pollFailed(ctx, ctx.db().lastError().text);
    WriteLogFile(ctx.dialogs, QStringLiteral("Error: ") + kNoResultsFromEds, 3, BatchLogPath(ctx, ctx.currentBatchId));
    return pollFailed(ctx, kNoResultsFromEds);
}

EdsReply judged(EdsReply reply)
{
    yieldEvents();
    ResetMousePointer();
    return reply;
}

// How long to sleep after an empty poll: not at all while a quick reply is
// likely, then a little, then a few milliseconds, so that a long wait costs
// little.
unsigned long pauseMicroseconds(qint64 waitedMs)
{
    if (waitedMs < 2)
        return 0;
    if (waitedMs < 50)
        return 100;
    if (waitedMs < 1000)
        return 1000;
    return 5000;
}

} // namespace

std::chrono::milliseconds setEdsResponseUnit(std::chrono::milliseconds unit)
{
    const auto previous = responseUnit();
    responseUnit() = unit;
    return previous;
}

bool SendSystemMessage(AppContext& ctx, const QString& recipient, const QString& sender, const QString& message,
                       const QString& argument, QString& errorText, qint64* number)
{
    if (!ctx.hasConnection()) {
        ctx.dialogs.info(kConnectionClosedText, QStringLiteral("SendSystemMessage()"));
        return false;
    }
    errorText = Message::Add_Message(ctx.db(), recipient, sender, message, argument, number).trimmed();
    if (!errorText.isEmpty()) {
        ShowSystemMessage(ctx, errorText, QStringLiteral("BAD"));
        return false;
    }
    yieldEvents();
    return true;
}

bool SendToEds(AppContext& ctx, const QString& message, const QString& argument)
{
    QString error;
    if (SendSystemMessage(ctx, ctx.currentEdsId, kProgramQueueName, message, argument, error,
                          &ctx.lastEdsMessageNumber))
        return true;
    ShowSystemMessage(ctx, error + QStringLiteral(" - SendSystemMessage"), QStringLiteral("BAD"));
    return false;
}

bool GetSystemMessage(AppContext& ctx, const QString& recipient, Message::Received& received)
{
    if (!ctx.hasConnection()) {
        ctx.dialogs.info(kConnectionClosedText, QStringLiteral("GetSystemMessage()"));
        return false;
    }
    received = Message::Get_Message(ctx.db(), recipient);
    received.sender = received.sender.trimmed();
    received.message = received.message.trimmed();
    received.argument = received.argument.trimmed();
    received.status = received.status.trimmed();
    yieldEvents();
    return true;
}

EdsReply CheckEdsReply(AppContext& ctx, const QString& expected)
{
    const QString bad = QStringLiteral("BAD");
    Message::Received r;
    if (!GetSystemMessage(ctx, kProgramQueueName, r)) {
        ShowSystemMessage(ctx, QStringLiteral("Unable to process in-coming messages"), bad);
        return judged(EdsReply::Failed);
    }
    if (!r.status.isEmpty()) {
        if (!same(r.status, Message::kNoMessageFound)) {
            ShowSystemMessage(ctx, r.status, bad);
            return judged(EdsReply::Failed);
        }
        const QDateTime deadline = ctx.replyWaitStart.addMSecs(qint64(ctx.settings.EDSResponse) * responseUnit().count());
        if (!ctx.replyWaitStart.isValid() || QDateTime::currentDateTime() > deadline) {
            ShowSystemMessage(ctx, QStringLiteral("No Response From EDS!"), bad);
            return judged(EdsReply::Failed);
        }
        return judged(EdsReply::Waiting);
    }
    // Only the tool this execution started may answer, and only after the
    // message it answers was queued; anything else on the program's queue (a
    // late reply of a tool left from an earlier execution, say) is noted and
    // passed over.
    if (!same(r.sender, ctx.currentEdsId) || r.number <= ctx.lastEdsMessageNumber) {
        ShowSystemMessage(ctx, QStringLiteral("Unknown message received: ") + r.message, bad);
        if (!ctx.currentBatchId.isEmpty())
            WriteLogFile(ctx.dialogs, QStringLiteral("Skipped message from ") + r.sender + QStringLiteral(": ") + r.message,
                         3, BatchLogPath(ctx, ctx.currentBatchId));
        return judged(EdsReply::Waiting);
    }
    if (same(r.message, kTimestepEndProcessed)) {
        // Results are archived only when the run's end was awaited; an early
        // one would archive a half-written run.
        if (!same(expected, kTimestepEndProcessed)) {
            ShowSystemMessage(ctx, QStringLiteral("Not Expecting: ") + r.message, bad);
            return judged(EdsReply::Failed);
        }
        if (!archiveCurrentRun(ctx))
            return EdsReply::Failed;
        return judged(EdsReply::Arrived);
    }
    if (same(r.message, expected))
        return judged(EdsReply::Arrived);
    if (r.message.contains(QLatin1String("FAILED"), Qt::CaseInsensitive)) {
        ShowSystemMessage(ctx, r.message, bad);
        return judged(EdsReply::Failed);
    }
    ShowSystemMessage(ctx, QStringLiteral("Unknown message received: ") + r.message, bad);
    return judged(EdsReply::Waiting);
}

bool WaitForEdsReply(AppContext& ctx, const QString& expected)
{
    ctx.replyWaitStart = QDateTime::currentDateTime();
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        switch (CheckEdsReply(ctx, expected)) {
        case EdsReply::Arrived:
            return true;
        case EdsReply::Failed:
            return false;
        case EdsReply::Waiting:
            break;
        }
        // A tool that has ended (a launcher whose tool would not start, say)
        // answers nothing more: the wait ends at the first empty poll, once
        // what the tool sent before it ended has been read.
        if (ctx.edsTool && !ctx.edsTool->running())
            ctx.replyWaitStart = QDateTime::currentDateTime().addMSecs(
                -qint64(ctx.settings.EDSResponse) * responseUnit().count() - 1);
        yieldEvents();
        if (ctx.abortFlag)
            return false;
        if (const unsigned long pause = pauseMicroseconds(waited.elapsed()))
            QThread::usleep(pause);
        else
            QThread::yieldCurrentThread();
    }
}

} // namespace vestra
