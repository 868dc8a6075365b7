#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <optional>

namespace vestra {

enum class Engine { SQLite, PostgreSQL };

// A failure as the program shows it: the driver's error number and a text
// already turned into the user's wording where the system has one.
struct DbError {
    QString number;
    QString text;
    bool isError() const { return !text.isEmpty(); }
};

// Texts that the program maps database failures to.
inline const QString kValueTooLargeText =
    QStringLiteral("Error importing data.  Data value may be too large for field.");
// What a statement on a connection that is not open reports.
inline const QString kConnectionClosedText = QStringLiteral("Operation is not allowed when the object is closed.");

// Builds "Driver={<engine>};Server=<name>;" from the database name the user
// typed: a postgresql:// URL or libpq key=value text selects PostgreSQL,
// anything else is the path of a SQLite file. Empty when the name would smuggle
// further attributes into the string.
QString connectStringFor(const QString& databaseName);

// The shared connection: one database handle with the conventions every
// statement of the program relies on (bound values, empty text as NULL,
// date-time values in one form on both engines).
class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens from a connection string of connectStringFor(); the account and
    // password are used by PostgreSQL only and never written into the string.
    bool open(const QString& connectString, const QString& user, const QString& password);
    bool isOpen() const;
    void close();

    Engine engine() const { return m_engine; }
    QSqlDatabase handle() const;
    const DbError& lastError() const { return m_lastError; }

    // Runs one statement with positional ('?') values; false on failure, with
    // lastError() set (and an open transaction rolled back).
    bool exec(const QString& sql, const QVariantList& values = {});
    // Rows affected by the last exec().
    int rowsAffected() const { return m_rowsAffected; }

    // Transaction control; prefer the Transaction scope object.
    bool begin(bool immediate = false);
    bool commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // Internal: records a failure for a statement of this connection.
    void fail(const class QSqlError& error);

    // Value conversions shared by exec() and Query.
    QVariant bindable(const QVariant& value) const;
    bool runStatement(QSqlQuery& query, const QString& sql, const QVariantList& values) const;

private:
    QString m_name;
    Engine m_engine = Engine::SQLite;
    DbError m_lastError;
    int m_rowsAffected = 0;
    bool m_inTransaction = false;
};

// A statement whose rows are read one after another.
class Query {
public:
    explicit Query(Database& db);

    bool exec(const QString& sql, const QVariantList& values = {});
    bool next();
    bool isActive() const { return m_query.isActive(); }

    // NULL reads back as the empty text; numbers as text with at most 15
    // significant digits; date-times as 'yyyy-MM-dd HH:mm:ss'.
    QString text(int column) const;
    QString text(const QString& column) const;
    QVariant value(int column) const;
    QVariant value(const QString& column) const;
    bool isNull(int column) const;
    bool isNull(const QString& column) const;
    QDateTime dateTime(int column) const;
    QDateTime dateTime(const QString& column) const;
    double real(int column) const;
    double real(const QString& column) const;
    int columnCount() const;
    QString columnName(int column) const;

    const DbError& lastError() const { return m_db.lastError(); }

private:
    int indexOf(const QString& column) const;

    Database& m_db;
    QSqlQuery m_query;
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

// Date-time values as stored: 'yyyy-MM-dd HH:mm:ss'.
QString storedDateTimeText(const QDateTime& value);
QDateTime dateTimeFromStored(const QVariant& value);

} // namespace vestra
