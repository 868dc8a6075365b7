#include "platform/message_queue.h"

#include <optional>

namespace vestra::Message {

namespace {

QString failureText(Database& db)
{
    return db.lastError().text.isEmpty() ? QStringLiteral("Unknown database error.") : db.lastError().text;
}

QString addOnSQLite(Database& db, const QVariantList& values)
{
    std::optional<Transaction> tx;
    if (!db.inTransaction()) {
        tx.emplace(db);
        if (!tx->isOpen())
            return failureText(db);
    }
    if (!db.exec(QStringLiteral("INSERT INTO MESSAGES (RECIPIENT, SENDER, MESSAGE, ARGUMENT, MESSAGE_DATE) "
                                "VALUES (?, ?, ?, ?, ?)"),
                 values)
        || (tx && !tx->commit()))
        return failureText(db);
    return {};
}

// Whether anything waits for the recipient, read without taking the write
// lock: empty polls then neither wait for nor hold up the other processes.
bool anyWaiting(Database& db, const QString& recipient, Received& r)
{
    Query q(db);
    if (!q.exec(QStringLiteral("SELECT 1 FROM MESSAGES WHERE RECIPIENT = ? LIMIT 1"), {recipient})) {
        r.status = failureText(db);
        return false;
    }
    if (!q.next()) {
        r.status = kNoMessageFound;
        return false;
    }
    return true;
}

Received getOnSQLite(Database& db, const QString& recipient)
{
    Received r;
    if (!db.inTransaction() && !anyWaiting(db, recipient, r))
        return r;
    std::optional<Transaction> tx;
    if (!db.inTransaction()) {
        tx.emplace(db);
        if (!tx->isOpen()) {
            r.status = failureText(db);
            return r;
        }
    }
    Query q(db);
    if (!q.exec(QStringLiteral("SELECT MESSAGE_ID, SENDER, MESSAGE, ARGUMENT, MESSAGE_DATE FROM MESSAGES "
                               "WHERE RECIPIENT = ? ORDER BY MESSAGE_ID LIMIT 1"),
                {recipient})) {
        r.status = failureText(db);
        return r;
    }
    if (!q.next()) {
        r.status = kNoMessageFound;
        return r;
    }
    r.number = q.value(0).toLongLong();
    r.sender = q.text(1);
    r.message = q.text(2);
    r.argument = q.text(3);
    r.date = q.dateTime(4);
    q.finish();
    if (!db.exec(QStringLiteral("DELETE FROM MESSAGES WHERE MESSAGE_ID = ?"), {r.number}) || (tx && !tx->commit())) {
        Received failed;
        failed.status = failureText(db);
        return failed;
    }
    return r;
}

} // namespace

QString Add_Message(Database& db, const QString& recipient, const QString& sender, const QString& message,
                    const QString& argument)
{
    if (db.engine() == Engine::SQLite)
        return addOnSQLite(db, {recipient, sender, message, argument, QDateTime::currentDateTime()});
    Query q(db);
    if (!q.exec(QStringLiteral("SELECT message.add_message(?, ?, ?, ?)"), {recipient, sender, message, argument})
        || !q.next())
        return failureText(db);
    return q.text(0);
}

Received Get_Message(Database& db, const QString& recipient)
{
    if (db.engine() == Engine::SQLite)
        return getOnSQLite(db, recipient);
    Received r;
    Query q(db);
    if (!q.exec(QStringLiteral("SELECT sender, message, argument, message_number, message_date, status "
                               "FROM message.get_message(?)"),
                {recipient})
        || !q.next()) {
        r.status = failureText(db);
        return r;
    }
    r.sender = q.text(0);
    r.message = q.text(1);
    r.argument = q.text(2);
    r.number = q.value(3).toLongLong();
    r.date = q.dateTime(4);
    r.status = q.text(5);
    return r;
}

} // namespace vestra::Message
