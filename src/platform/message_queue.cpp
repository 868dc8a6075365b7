/*
 * Queues and takes messages on the MESSAGES table by two paths chosen from the connection's
 * engine. On SQLite the insert, or the select of the oldest message and its delete, run in a
 * transaction of their own, or in the caller's when one is already open. On the other engine each
 * operation is one call of a server function, whose answer is read back column by column. Failures
 * come back as text in the result, never as an exception, and the empty text always means success.
 */
#include "platform/message_queue.h"

#include <optional>

namespace vestra::Message {

namespace {

QString failureText(Database& db)
{
    // A fixed text stands in when the connection gives none, so that a failure is never returned
    // as the empty text that Add_Message uses for success.
    return db.lastError().text.isEmpty() ? QStringLiteral("Unknown database error.") : db.lastError().text;
}

// The first column of a one-row statement as a number; 0 when it gives none,
// empty on failure.
std::optional<qint64> numberFrom(Database& db, const QString& sql)
{
    Query q(db);
    if (!q.exec(sql))
        return std::nullopt;
    if (q.next())
        return q.value(0).toLongLong();
    // next() is false both at the end of the rows and on a read error; failed() tells the two
    // apart.
    if (q.failed())
        return std::nullopt;
    return 0;
}

QString addOnSQLite(Database& db, const QVariantList& values, qint64* number)
{
    // A transaction is opened only when the caller has none; inside the caller's, the insert joins
    // it and the caller's commit decides whether the message stays.
    std::optional<Transaction> tx;
    if (!db.inTransaction()) {
        tx.emplace(db);
        if (!tx->isOpen())
            return failureText(db);
    }
    if (!db.exec(QStringLiteral("INSERT INTO MESSAGES (RECIPIENT, SENDER, MESSAGE, ARGUMENT, MESSAGE_DATE) "
                                "VALUES (?, ?, ?, ?, ?)"),
                 values))
        return failureText(db);
    // When no number is wanted, 0 stands in as a read that succeeded, so the check below only
    // tests the commit. The rowid is read on this connection before the commit.
    const std::optional<qint64> queued = number ? numberFrom(db, QStringLiteral("SELECT last_insert_rowid()")) : 0;
    if (!queued || (tx && !tx->commit()))
        return failureText(db);
    // The number is written only after the commit succeeded; every earlier failure leaves the 0
    // that Add_Message set.
    if (number)
        *number = *queued;
    return {};
}

// Whether anything waits for the recipient, read without taking the write
// lock: empty polls then neither wait for nor hold up the other processes.
bool anyWaiting(Database& db, const QString& recipient, Received& r)
{
    // Returns false with r.status set, either to the failure or to kNoMessageFound; true only when
    // a row is found.
    Query q(db);
    if (!q.exec(QStringLiteral("SELECT 1 FROM MESSAGES WHERE RECIPIENT = ? LIMIT 1"), {recipient})) {
        r.status = failureText(db);
        return false;
    }
    if (!q.next()) {
        r.status = q.failed() ? failureText(db) : kNoMessageFound;
        return false;
    }
    return true;
}

Received getOnSQLite(Database& db, const QString& recipient)
{
    Received r;
    // The check is skipped inside the caller's transaction. Outside one, another process may take
    // the message between the check and the transaction; the select below then finds no row and
    // reports kNoMessageFound.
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
        r.status = q.failed() ? failureText(db) : kNoMessageFound;
        return r;
    }
    r.number = q.value(0).toLongLong();
    r.sender = q.text(1);
    r.message = q.text(2);
    r.argument = q.text(3);
    r.date = q.dateTime(4);
    // The select is finished before the DELETE runs on the same connection.
    q.finish();
    // On a failed delete or commit a fresh Received is returned, so the caller never gets the
    // fields of a message whose removal failed.
    if (!db.exec(QStringLiteral("DELETE FROM MESSAGES WHERE MESSAGE_ID = ?"), {r.number}) || (tx && !tx->commit())) {
        Received failed;
        failed.status = failureText(db);
        return failed;
    }
    return r;
}

} // namespace

QString Add_Message(Database& db, const QString& recipient, const QString& sender, const QString& message,
                    const QString& argument, qint64* number)
{
    // Reset first, so that every failure path below leaves 0.
    if (number)
        *number = 0;
    if (db.engine() == Engine::SQLite)
        return addOnSQLite(db, {recipient, sender, message, argument, QDateTime::currentDateTime()}, number);
    Query q(db);
    // The server function answers with one row whose first column is the error text, empty when
    // the message was queued.
    if (!q.exec(QStringLiteral("SELECT message.add_message(?, ?, ?, ?)"), {recipient, sender, message, argument})
        || !q.next())
        return failureText(db);
    const QString error = q.text(0);
    q.finish();
    // The number the function's insert drew in this session.
    if (error.isEmpty() && number) {
        // currval is per session in PostgreSQL, so it gives the number drawn by this connection's
        // own insert, not one drawn by another process.
        const auto drawn =
            numberFrom(db, QStringLiteral("SELECT currval(pg_get_serial_sequence('messages', 'message_id'))"));
        if (!drawn)
            return failureText(db);
        *number = *drawn;
    }
    return error;
}

Received Get_Message(Database& db, const QString& recipient)
{
    if (db.engine() == Engine::SQLite)
        return getOnSQLite(db, recipient);
    Received r;
    Query q(db);
    // The status comes from the server as well, so kNoMessageFound is only matched when the
    // function returns that same text.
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
