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

std::chrono::milliseconds& responseUnit()
{
    static std::chrono::milliseconds unit{60000};
    return unit;
}

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Archives the current run when its last time step was reported processed.
// A failure the archive did not report itself fails the poll; one it reported
// (after the results were read) leaves the run for the next execution and the
// wait goes on as answered.
bool archiveCurrentRun(AppContext& ctx)
{
    const ArchiveOutcome outcome = ArchiveResults(ctx, ctx.currentBatchId, ctx.currentRunId);
    if (outcome.archived || outcome.reported)
        return true;
    ShowSystemMessage(ctx, outcome.error, QStringLiteral("BAD"));
    ResetMousePointer();
    return false;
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
                       const QString& argument, QString& errorText)
{
    if (!ctx.hasConnection()) {
        ctx.dialogs.info(kConnectionClosedText, QStringLiteral("SendSystemMessage()"));
        return false;
    }
    errorText = Message::Add_Message(ctx.db(), recipient, sender, message, argument).trimmed();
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
    if (SendSystemMessage(ctx, ctx.currentEdsId, kProgramQueueName, message, argument, error))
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
    // Only the tool this execution started may answer; anything else on the
    // program's queue is noted and passed over.
    if (!same(r.sender, ctx.currentEdsId)) {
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
