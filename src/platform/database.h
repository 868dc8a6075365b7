#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QList>
#include <deque>
#include <memory>
#include <optional>

namespace vestra {

class Query;
class SessionLoss;

enum class Engine { SQLite, PostgreSQL };

// A failure as the program shows it: the driver's error number and a text
// already turned into the user's wording where the system has one.
// SQLite gives its result code (e.g. "2067"), PostgreSQL its SQLSTATE
// (e.g. "23505"; "08001" when the server cannot be reached or refuses the login).
struct DbError {
    QString number;
    QString text;
    bool isError() const { return !text.isEmpty(); }
};

// Texts that the program maps database failures to.
inline const QString kValueTooLargeText =
    QStringLiteral("Error importing data.  Data value may be too large for field.");
// What a statement reports when another session holds the tables it needs
// beyond the busy time-out (SQLite's "database is locked"), or holds a lock
// the statement may not wait for (PostgreSQL's lock_not_available, a deadlock).
inline const QString kDatabaseBusyText = QStringLiteral(
    "The database is busy: another session holds a lock on the tables this step needs.  Nothing was changed by this "
    "step; try again when the other session has finished.");
bool isDatabaseBusy(const DbError& error);
// What a statement on a connection that is not open reports.
inline const QString kConnectionClosedText = QStringLiteral("Operation is not allowed when the object is closed.");
// What a statement reports on a connection that the server or the network
// ended after it was opened (the failure that found it out gives its own text).
inline const QString kConnectionLostText = QStringLiteral(
    "The connection to the database was lost.  Use File, Connect Oracle Database to open it again.");
// What a statement reports after an earlier statement of the same transaction
// failed: the transaction was rolled back, nothing more runs until it ends.
inline const QString kTransactionAbortedText =
    QStringLiteral("The transaction was rolled back after an earlier error; the statement was not run.");

// What a read reports when it lost its remaining rows before the end: on
// PostgreSQL a result is fetched row by row, and any other statement on the
// connection drops the rest of it.
inline const QString kReadCutShortText = QStringLiteral(
    "Reading rows from the database was cut short by another statement on the same connection; the rows after "
    "that point were not read.");

// For tests: every read whose statement text contains `sqlPart` fails after
// `rows` rows, as a read that another statement cut short does; an empty
// `sqlPart` ends that. So a test can show what a loop over rows does when its
// read ends early.
void setReadCutShortForTests(const QString& sqlPart, int rows);

// PostgreSQL's text of a failure as the program shows it: without the
// severity and the code, a line for each of the server's lines (the message
// first, then its detail, hint, context or the statement's excerpt).
QString postgresMessageText(QString text);

// Builds "Driver={<engine>};Server=<name>;" from the database name the user
// typed: a postgresql:// URL or libpq key=value text selects PostgreSQL,
// anything else is the path of a SQLite file. Empty when the name would smuggle
// further attributes into the string (';', braces, control characters) or
// carries a password (the password lives in the settings, never in the string).
QString connectStringFor(const QString& databaseName);

// Where a SQLite database name points: "~/" is the home folder, a relative
// name lies in the program folder, an absolute path stays as it is.
QString sqliteFilePath(const QString& typed);

// The shared connection: one database handle with the conventions every
// statement of the program relies on:
// - every value is a '?' parameter; an empty text is bound as NULL (and NULL
//   reads back as the empty text through Query::text);
// - QDateTime/QDate values are bound as 'yyyy-MM-dd HH:mm:ss' (SQLite keeps
//   that text, PostgreSQL a timestamp(0)); read them with Query::dateTime;
// - on SQLite: WAL journal, a busy time-out, foreign keys on, LIKE case-
//   sensitive; on PostgreSQL the session time zone is the workstation's.
// SQL that differs between the engines lives in platform/dialect.h.
class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens from a connection string of connectStringFor(); the account and
    // password are used by PostgreSQL only and never written into the string.
    // A missing SQLite file is created.
    bool open(const QString& connectString, const QString& user, const QString& password);
    // Whether the connection was opened and not closed since. A connection
    // that the server or the network ended stays open in this sense until
    // close(): its statements fail with kConnectionLostText.
    bool isOpen() const { return m_opened; }
    // Whether the server or the network ended the open connection: the server
    // said that it ends the session, or the driver found the connection broken.
    bool isLost() const;
    // The text with which the first statement that met the lost connection
    // failed: the server's reason when it gave one, else the driver's account
    // of the break. Empty while the connection is not lost. Every later
    // statement fails with kConnectionLostText (which this gives too while no
    // statement has met the loss yet).
    QString lossCause() const;
    void close();

    Engine engine() const { return m_engine; }
    QSqlDatabase handle() const;
    const DbError& lastError() const { return m_lastError; }

    // Runs one statement with positional ('?') values; false on failure, with
    // lastError() set (and an open transaction rolled back).
    bool exec(const QString& sql, const QVariantList& values = {});
    // Rows affected by the last exec().
    int rowsAffected() const { return m_rowsAffected; }

    // Transaction control; prefer the Transaction scope object. On SQLite every
    // transaction takes the write lock at its start (BEGIN IMMEDIATE), so that
    // processes sharing the file wait for each other instead of failing; the
    // flag is kept for the callers that name it. A statement that fails inside
    // a transaction rolls it back at once (PostgreSQL would refuse everything
    // after it anyway); later statements fail with kTransactionAbortedText until
    // commit() or rollback() ends it.
    bool begin(bool immediate = false);
    bool commit();
    void rollback();
    bool inTransaction() const { return m_tx == TxState::Open; }
    bool transactionAborted() const { return m_tx == TxState::Aborted; }

    // The job that holds this connection (see JobGuard), or the empty text.
    QString runningJob() const { return m_job ? m_job->name : QString(); }

    // Internal: records a failure for a statement of this connection.
    void fail(const class QSqlError& error);
    // Internal: records a failure the layer detected itself.
    void fail(const QString& number, const QString& text);

    // Value conversions shared by exec() and Query.
    QVariant bindable(const QVariant& value) const;
    bool runStatement(QSqlQuery& query, const QString& sql, const QVariantList& values) const;

    // Internal: whether a statement may run now; sets lastError() when not.
    bool readyForStatement();
    // Internal: before a statement that the driver sends of its own (the
    // clean-up of a prepared statement) or that runs around the layer (a
    // lock's release): the reads still open keep their remaining rows (on
    // PostgreSQL any statement would drop them), and what the server said
    // meanwhile is read. False when the session ended: nothing should be sent
    // then. Leaves lastError() as it is; the first statement of the program's
    // that meets the end tells its cause.
    bool beforeDriverStatement(const Query* except = nullptr);

private:
    friend class Query;
    friend class JobGuard;
    enum class TxState { None, Open, Aborted };
    struct HeldJob {
        QString name;
        int yieldDepth = 0;
    };
    bool openSQLite(const QString& path);
    bool openPostgres(const QString& server, const QString& user, const QString& password);
    void failOpen();
    bool joinsRunningJob() const;
    // Whether the driver can still run statements on the connection.
    bool isLive() const;
    DbError errorOf(const QSqlError& error);
    // Takes the remaining rows of every open read but `except` into memory;
    // the failure of the first that could not be read to its end, if any.
    std::optional<DbError> keepOpenReads(const Query* except);

    QString m_name;
    Engine m_engine = Engine::SQLite;
    bool m_opened = false;
    std::unique_ptr<SessionLoss> m_loss; // PostgreSQL's, while open
    // Reads of this connection whose rows are still coming from the server.
    QList<Query*> m_openReads;
    DbError m_lastError;
    int m_rowsAffected = 0;
    TxState m_tx = TxState::None;
    // The yield depth at which the open transaction began.
    int m_txYieldDepth = 0;
    std::optional<HeldJob> m_job;
};

// A statement whose rows are read one after another.
class Query {
public:
    explicit Query(Database& db);
    ~Query();
    Query(Query&& other);
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    bool exec(const QString& sql, const QVariantList& values = {});
    // The next row; false at the end, or when the rows could not all be read
    // (failed() then tells, and lastError() holds the text): a caller treats
    // that as a failure, never as the end of the rows. Another statement on
    // the connection while rows are still coming (PostgreSQL sends them one by
    // one) first takes the remaining rows into memory.
    bool next();
    bool failed() const { return m_failed; }
    bool isActive() const { return m_kept || m_query.isActive(); }
    // Ends reading before the last row, releasing what the statement holds
    // (SQLite keeps a read lock until then). Reading to the end does the same.
    void finish();

    // For one statement run many times (bulk inserts): prepare once, then
    // execPrepared() per row.
    bool prepare(const QString& sql);
    bool execPrepared(const QVariantList& values);

    // NULL reads back as the empty text; numbers as text with at most 15
    // significant digits; date-times as 'yyyy-MM-dd HH:mm:ss'.
    QString text(int column) const;
    QString text(const QString& column) const;
    // The driver's value (date-times differ between the engines: use dateTime()).
    QVariant value(int column) const;
    QVariant value(const QString& column) const;
    bool isNull(int column) const;
    bool isNull(const QString& column) const;
    // A stored date-time as wallClockTime() of the same date and time; an
    // invalid QDateTime for NULL.
    QDateTime dateTime(int column) const;
    QDateTime dateTime(const QString& column) const;
    double real(int column) const;
    double real(const QString& column) const;
    int columnCount() const;
    QString columnName(int column) const;
    // Rows affected by the last exec() or execPrepared() of a data-changing statement.
    int rowsAffected() const { return m_query.numRowsAffected(); }

    const DbError& lastError() const { return m_db.lastError(); }

private:
    friend class Database;
    // Rows taken into memory before another statement ran: the row being
    // read, the rows after it, and how reading them ended.
    struct KeptRows {
        QVariantList current;
        std::deque<QVariantList> rows;
        std::optional<DbError> failure;
    };
    int indexOf(const QString& column) const;
    QVariant cell(int column) const;
    void reset();
    void started();
    void stopReading();
    bool endOfRows(std::optional<DbError> failure);
    // The failure of a read that ended before its last row.
    DbError readFailure(const QSqlError& error);
    // Reads the remaining rows into memory; how reading them ended.
    std::optional<DbError> keepRemainingRows();

    Database& m_db;
    QSqlQuery m_query;
    QSqlRecord m_record;
    QString m_sql;
    int m_rowsRead = 0;
    bool m_reading = false; // rows may follow: a false next() is the end or a failure
    bool m_failed = false;
    bool m_prepared = false; // the driver deallocates it when it is replaced or destroyed
    std::unique_ptr<KeptRows> m_kept;
};

// Rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Database& db, bool immediate = false);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool isOpen() const { return m_open && m_db.inTransaction(); }
    bool commit();

private:
    Database& m_db;
    bool m_open = false;
};

// A wall-clock time without a zone, as the program holds stored time steps:
// the date and time fields in UTC, which has no daylight-saving change, so that
// adding days, hours or polling steps and comparing give the same answer in
// every zone of the workstation.
QDateTime wallClockTime(const QDate& date, const QTime& time = QTime(0, 0));
// The same date and time fields, whatever the value's zone (the present
// moment from QDateTime::currentDateTime() as the wall clock shows it).
QDateTime wallClockTime(const QDateTime& value);

// Date-time values as stored: 'yyyy-MM-dd HH:mm:ss', taken from the value's
// own date and time fields (no time-zone conversion).
QString storedDateTimeText(const QDateTime& value);
QDateTime dateTimeFromStored(const QVariant& value);

} // namespace vestra
