#pragma once

// The message queue between the program and the EDS tools, kept in the table
// MESSAGES of the program's database. The two operations below are the whole
// contract; docs/eds-message-queue.md gives it to tool writers. On PostgreSQL
// they run the server functions message.add_message and message.get_message
// (created by ensureSchema), so that every process uses the same code; on
// SQLite each operation is one immediate transaction on the file.

#include "platform/database.h"

#include <QDateTime>
#include <QString>

namespace vestra::Message {

// The status of Get_Message when nothing waits for the recipient.
inline const QString kNoMessageFound = QStringLiteral("no message found");

struct Received {
    QString sender;
    QString message;
    QString argument;
    qint64 number = 0;   // the message's number on the queue; 0 when none
    QDateTime date;      // when it was queued
    QString status;      // empty: delivered; kNoMessageFound; any other text: a failure
};

// Queues a message for the recipient. Returns the empty text when it was
// queued, else the error text. `number`, when given, receives the message's
// number on the queue: whatever answers the message is numbered after it. A
// number that cannot be read is a failure too (on PostgreSQL the message may
// stand queued then).
QString Add_Message(Database& db, const QString& recipient, const QString& sender, const QString& message,
                    const QString& argument, qint64* number = nullptr);

// Takes the oldest message waiting for the recipient off the queue: every
// message is handed out once, to one caller, even with several processes
// polling the same recipient.
Received Get_Message(Database& db, const QString& recipient);

} // namespace vestra::Message
