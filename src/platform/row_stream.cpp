/*
 * RowStream runs one prepared statement at a time. On SQLite it drives the connection's own handle
 * through the C API, and otherwise it wraps Query. On SQLite, exec() already steps to the first
 * row and next() hands it out. The statement is reset as soon as the rows run out, and errors go
 * to the connection through Database::fail. KeyedPages reads a long result in pages through one
 * RowStream, binding a start key, the caller's values, a limit and an offset. Each page after the
 * first reads the last row read again, to check that it still follows on. Call prepare(), then
 * start(), then next() until it is false; yieldIfDue() may come between rows.
 */
#include "platform/row_stream.h"

#include "platform/event_yield.h"

#include <QSqlDriver>
#include <QSqlError>
#include <cstring>
#include <sqlite3.h>

namespace vestra {

namespace {

sqlite3* sqliteHandle(const Database& db)
{
    const QVariant handle = db.handle().driver()->handle();
    // The driver's handle is used only when it really holds a sqlite3 pointer; anything else makes
    // the stream fall back to Query.
    if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.data());
}

} // namespace

class RowStream::SQLiteStatement {
public:
    SQLiteStatement(Database& db, sqlite3* handle) : m_db(db), m_handle(handle) {}
    ~SQLiteStatement() { sqlite3_finalize(m_statement); }

    bool prepare(const QString& sql)
    {
        // Preparing again finalizes the previous statement first.
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK)
            return fail(QStringLiteral("Unable to prepare statement"));
        return true;
    }

    bool exec(const QVariantList& values)
    {
        m_failed = false;
        // Reset and cleared bindings let the same statement run again from its first row with no
        // values left from the last run. SQLite numbers parameters from 1, hence i + 1.
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        m_row = false;
        for (int i = 0; i < values.size(); ++i)
            if (!bind(i + 1, m_db.bindable(values.at(i))))
                return fail(QStringLiteral("Unable to bind parameters"));
        return step(true);
    }

    bool failed() const { return m_failed; }

    bool next()
    {
        if (m_pending) { // the first row, stepped to by exec()
            m_pending = false;
            return m_row;
        }
        // Once m_row is false the statement is not stepped again. A step that succeeds but brings
        // no row still returns false.
        return m_row && step(false) && m_row;
    }

    void finish()
    {
        m_row = m_pending = false;
        if (m_statement)
            sqlite3_reset(m_statement);
    }

    bool isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }

    QString text(int column) const
    {
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return QString::number(sqlite3_column_int64(m_statement, column));
        case SQLITE_FLOAT:
            // Fifteen significant digits.
            return QString::number(sqlite3_column_double(m_statement, column), 'g', 15);
        default: {
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
            return QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column));
        }
        }
    }

    double real(int column) const
    {
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_NULL:
            return 0;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_statement, column);
        default: // what converting the text does: 0 for anything that is not a number
            return text(column).toDouble();
        }
    }

    bool equals(int column, const char* wanted) const
    {
        // Only text cells can match, so an integer key never matches here; KeyedPages then
        // compares its text instead.
        if (sqlite3_column_type(m_statement, column) != SQLITE_TEXT)
            return false;
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        const size_t length = size_t(sqlite3_column_bytes(m_statement, column));
        // The length is compared first, which also keeps memcmp within the cell's bytes. No
        // QString is made.
        return std::strlen(wanted) == length && std::memcmp(bytes, wanted, length) == 0;
    }

private:
    bool bind(int index, const QVariant& value)
    {
        if (value.isNull())
            return sqlite3_bind_null(m_statement, index) == SQLITE_OK;
        switch (value.metaType().id()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return sqlite3_bind_double(m_statement, index, value.toDouble()) == SQLITE_OK;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        // Integers and booleans are bound as 64-bit integers, so a boolean becomes 0 or 1.
        case QMetaType::Bool:
            return sqlite3_bind_int64(m_statement, index, value.toLongLong()) == SQLITE_OK;
        default: {
            const QByteArray text = value.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because `text` is gone once bind()
            // returns.
            return sqlite3_bind_text(m_statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT)
                == SQLITE_OK;
        }
        }
    }

    bool step(bool first)
    {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
            m_row = rc == SQLITE_ROW;
            m_pending = first;
            if (!m_row)
                sqlite3_reset(m_statement); // releases the read lock at once
            return true;
        }
        m_row = m_pending = false;
        // The statement is also reset after an error, so it can be executed again.
        sqlite3_reset(m_statement);
        return fail(first ? QStringLiteral("Unable to execute statement") : QStringLiteral("Unable to fetch row"));
    }

    bool fail(const QString& driverText)
    {
        m_failed = true;
        m_db.fail(QSqlError(driverText, QString::fromUtf8(sqlite3_errmsg(m_handle)), QSqlError::StatementError,
                            QString::number(sqlite3_extended_errcode(m_handle))));
        return false;
    }

    Database& m_db;
    sqlite3* m_handle;
    sqlite3_stmt* m_statement = nullptr;
    bool m_row = false;     // a row stands (read, or pending)
    bool m_pending = false; // exec() stepped to the first row; next() hands it out
    bool m_failed = false;
};

RowStream::RowStream(Database& db) : m_db(db)
{
    if (db.engine() == Engine::SQLite && db.isOpen()) {
        if (sqlite3* handle = sqliteHandle(db))
            m_sqlite = std::make_unique<SQLiteStatement>(db, handle);
    }
    if (!m_sqlite)
        m_query = std::make_unique<Query>(db);
}

RowStream::~RowStream() = default;

bool RowStream::prepare(const QString& sql)
{
    // When the connection refuses a statement, the stream is not touched and false is returned.
    if (!m_db.readyForStatement())
        return false;
    return m_sqlite ? m_sqlite->prepare(sql) : m_query->prepare(sql);
}

bool RowStream::exec(const QVariantList& values)
{
    if (!m_db.readyForStatement())
        return false;
    return m_sqlite ? m_sqlite->exec(values) : m_query->execPrepared(values);
}

bool RowStream::next()
{
    return m_sqlite ? m_sqlite->next() : m_query->next();
}

bool RowStream::failed() const
{
    return m_sqlite ? m_sqlite->failed() : m_query->failed();
}

void RowStream::finish()
{
    if (m_sqlite)
        m_sqlite->finish();
    else
        m_query->finish();
}

bool RowStream::isNull(int column) const
{
    return m_sqlite ? m_sqlite->isNull(column) : m_query->isNull(column);
}

QString RowStream::text(int column) const
{
    return m_sqlite ? m_sqlite->text(column) : m_query->text(column);
}

double RowStream::real(int column) const
{
    return m_sqlite ? m_sqlite->real(column) : m_query->real(column);
}

bool RowStream::equals(int column, const char* wanted) const
{
    if (m_sqlite)
        return m_sqlite->equals(column, wanted);
    // On Query a null cell never equals anything, not even an empty `wanted`.
    return !m_query->isNull(column) && m_query->text(column) == QString::fromUtf8(wanted);
}

KeyedPages::KeyedPages(Database& db, int keyColumn, int uniqueColumn, int pageRows)
    : m_db(db), m_stream(db), m_keyColumn(keyColumn), m_uniqueColumn(uniqueColumn), m_pageRows(qMax(1, pageRows))
{
}

bool KeyedPages::prepare(const QString& sql)
{
    // LIMIT and OFFSET are appended, so the statement given must allow them at its end, and they
    // are bound after the caller's values.
    return m_stream.prepare(sql + QStringLiteral(" LIMIT ? OFFSET ?"));
}

bool KeyedPages::start(const QVariant& from, const QVariantList& rest)
{
    m_from = from;
    m_rest = rest;
    // Everything about the previous read is cleared, so the same object can run a new read.
    m_key.clear();
    m_keyRead = false;
    m_keyRows = 0;
    m_end = m_failed = false;
    return openPage();
}

bool KeyedPages::openPage()
{
    // Pausing first keeps the last row of a page left part-read as the row to find again.
    pause();
    // A page after the first reads the last row read again, to find that it
    // starts where the one before ended.
    m_atLastRow = m_keyRead;
    // One row more, because the re-read row is not handed out.
    m_pageLimit = m_pageRows + (m_atLastRow ? 1 : 0);
    QVariantList values;
    values.reserve(m_rest.size() + 3);
    values << (m_keyRead ? QVariant(QString::fromUtf8(m_key)) : m_from) << m_rest << m_pageLimit
           << (m_atLastRow ? m_keyRows - 1 : 0);
    m_pageRowsRead = 0;
    m_open = m_stream.exec(values);
    m_failed = !m_open;
    return m_open;
}

// Only the last row before a page edge is found again, so only its unique
// column is kept.
void KeyedPages::lastRowRead()
{
    m_lastRow = m_stream.text(m_uniqueColumn);
}

// Ends the read as failed, with `text` as the connection's error.
bool KeyedPages::failRead(const QString& text)
{
    pause();
    m_failed = true;
    // The code "-1" marks this as the reader's own error rather than one reported by the database.
    m_db.fail(QStringLiteral("-1"), text);
    return false;
}

// Rows of one key come together: most rows repeat the last key, which the
// stream tells without making a text of it.
void KeyedPages::keyRead()
{
    if (m_keyRead && m_stream.equals(m_keyColumn, m_key.constData())) {
        ++m_keyRows;
        return;
    }
    const QByteArray key = m_stream.text(m_keyColumn).toUtf8();
    if (m_keyRead && key == m_key) { // a key that is not stored as text
        ++m_keyRows;
        return;
    }
    m_key = key;
    m_keyRead = true;
    m_keyRows = 1;
}

bool KeyedPages::next()
{
    // A page opened here brings a row, or ends the read by holding fewer rows
    // than it may: one that does neither did not move on from the last row
    // read, and the next page would start at that row again.
    bool opened = false;
    for (;;) {
        if (m_end || m_failed)
            return false;
        if (!m_open) {
            if (opened)
                return failRead(kPagesStalledText);
            if (!openPage())
                return false;
            opened = true;
        }
        if (m_stream.next()) {
            ++m_pageRowsRead;
            if (m_atLastRow) {
                m_atLastRow = false;
                if (m_stream.text(m_uniqueColumn) != m_lastRow)
                    return failRead(kPagesOutOfStepText);
                // The re-read row only proves the page follows on; it is not handed out again.
                continue;
            }
            keyRead();
            // The last row of a full page is the one the next page must find again.
            if (m_pageRowsRead == m_pageLimit)
                lastRowRead();
            return true;
        }
        // The page has no more rows; a failed read ends the whole read.
        m_open = false;
        if (m_stream.failed()) {
            m_failed = true;
            return false;
        }
        if (m_atLastRow) // the last row read is gone
            return failRead(kPagesOutOfStepText);
        // A page with fewer rows than its limit was the last one. A full page loops round to open
        // the next.
        m_end = m_pageRowsRead < m_pageLimit;
    }
}

void KeyedPages::pause()
{
    // A row read stands: the page ends after it.
    if (m_open && m_pageRowsRead > 0 && m_pageRowsRead < m_pageLimit)
        lastRowRead();
    if (m_open)
        m_stream.finish();
    m_open = false;
}

void KeyedPages::yieldIfDue()
{
    if (!yieldDue())
        return;
    // The page is paused before events run, so the statement is reset while they do. The next call
    // of next() reopens from the last row read.
    pause();
    yieldEvents();
}

} // namespace vestra
