#pragma once

// The link to an external EDS tool over the message queue: one message sent,
// one message taken, one poll of a reply judged, and the wait for a reply.
// docs/eds-message-queue.md gives the messages and replies to tool writers.

#include "platform/message_queue.h"

#include <QString>
#include <chrono>

namespace vestra {

struct AppContext;

// The program's name on the queue: the sender of what it sends, the recipient
// it polls.
inline const QString kProgramQueueName = QStringLiteral("VESTRA");

// Puts one message on the queue. A refusal by the queue shows its error text
// red on the status line, hands it back in errorText and gives false; without
// a connection a box titled "SendSystemMessage()" says so (errorText kept).
// `number`, when given, receives the message's number on the queue.
bool SendSystemMessage(AppContext& ctx, const QString& recipient, const QString& sender, const QString& message,
                       const QString& argument, QString& errorText, qint64* number = nullptr);

// Sends a message from the program to the executing tool (ctx.currentEdsId)
// and notes its number (ctx.lastEdsMessageNumber); when it cannot be sent the
// error text follows on the status line with " - SendSystemMessage".
bool SendToEds(AppContext& ctx, const QString& message, const QString& argument);

// Takes the next message for the recipient off the queue into `received`;
// true when the queue was asked, whatever its status says. Without a
// connection a box titled "GetSystemMessage()" says so and it gives false.
bool GetSystemMessage(AppContext& ctx, const QString& recipient, Message::Received& received);

// Outcomes of one poll of a reply wait.
enum class EdsReply : qint16 {
    Arrived = 0, // the expected reply came
    Waiting = 1, // nothing yet, or a message that was shown and skipped
    Failed = 2,  // the wait has failed; the reason is on the status line
};

// One poll of a reply wait for `expected` (compared without regard to case),
// from the tool ctx.currentEdsId. A message from any other sender, or one
// queued before the message last sent to the tool, is skipped. The awaited
// "TIMESTEP END PROCESSED" archives the current run before it counts as
// arrived; an archive without a row while the run's data set holds samples
// fails the wait ("No Results From EDS!"). An empty queue fails the wait once
// EDSResponse minutes have passed since ctx.replyWaitStart.
EdsReply CheckEdsReply(AppContext& ctx, const QString& expected);

// Stamps ctx.replyWaitStart and polls until the expected reply arrives (true)
// or the wait fails, the abort flag being set included (false). Between empty
// polls it lets window events run and sleeps a little. Once the tool this
// program started (ctx.edsTool) has ended, the first empty poll fails the wait.
bool WaitForEdsReply(AppContext& ctx, const QString& expected);

// The length of one EDSResponse unit (a minute); tests shorten it. Returns the
// previous length.
std::chrono::milliseconds setEdsResponseUnit(std::chrono::milliseconds unit);

} // namespace vestra
