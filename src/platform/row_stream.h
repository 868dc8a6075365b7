#pragma once

#include "platform/database.h"

#include <QString>
#include <QVariantList>
#include <memory>

namespace vestra {

// One statement run over many rows on the shared connection, for the paths
// that touch every sample: read rows in order, or write rows one binding at a
// time inside the caller's transaction. On SQLite the statement goes straight
// to SQLite's C library on the connection's own handle (no QVariant per value,
// prepared once); on PostgreSQL it goes through the Qt driver as Query does.
// Values bind as Database binds them: an empty text as NULL, date-times in
// stored form. Failures land in the connection's lastError() (and roll back an
// open transaction) as any statement's do; read it only after a failure.
class RowStream {
public:
    explicit RowStream(Database& db);
    ~RowStream();
    RowStream(const RowStream&) = delete;
    RowStream& operator=(const RowStream&) = delete;

    bool prepare(const QString& sql);
    // Binds the values and runs the statement: a data-changing statement to
    // its end, a SELECT up to before its first row.
    bool exec(const QVariantList& values = {});
    // The next row; false at the end, or after a failure (see failed()).
    bool next();
    bool failed() const;
    // Ends reading before the last row (SQLite keeps a read lock until then).
    void finish();

    // As Query reads them: NULL is the empty text, numbers have at most 15
    // significant digits.
    bool isNull(int column) const;
    QString text(int column) const;
    double real(int column) const;
    // Whether a column holds exactly the given UTF-8 text (NULL never does),
    // without making a QString on SQLite.
    bool equals(int column, const char* text) const;

    const DbError& lastError() const { return m_db.lastError(); }

private:
    class SQLiteStatement;
    Database& m_db;
    std::unique_ptr<SQLiteStatement> m_sqlite; // SQLite
    std::unique_ptr<Query> m_query;            // PostgreSQL
};

// What a read in pages reports when the row a page starts again at is not the
// last row read: rows of that key were added, removed or came in another
// order between the pages.
inline const QString kPagesOutOfStepText = QStringLiteral(
    "Reading rows from the database stopped: the rows changed between two pages of the read, so the rows after "
    "that point were not read.");

// What a read in pages reports when a page brings no row past the last row
// read and does not end the read either: the read would start that page again
// for good.
inline const QString kPagesStalledText = QStringLiteral(
    "Reading rows from the database stopped: a page of the read brought no row after the last one read, so the rows "
    "after that point were not read.");

// The rows of one SELECT read in pages that are closed between them, for loops
// that let window events run while they read: no result stays open across a
// yield (on PostgreSQL any other statement on the connection would drop the
// rest of it, and on SQLite a window's write could land in the rows still to
// come). The statement orders its rows by a key column first and last by a
// column that no two rows of one key share (rowid on SQLite, the column of
// insertionOrderSql(), or the rest of a primary key), so that the order is
// total and the same in every page: rows that share every ORDER BY value would
// come in another order in each page, and be read twice or not at all at a
// page edge. Its first '?' is the lower bound of the key ("KEY >= ?");
// " LIMIT ? OFFSET ?" is appended. A page ends after `pageRows` rows or at
// pause(); the next starts again at the last row read (the last key, past the
// rows of that key read before it) and goes on after it. When the row found
// there is not the last one read, by that unique column, the read fails with
// kPagesOutOfStepText.
class KeyedPages {
public:
    KeyedPages(Database& db, int keyColumn, int uniqueColumn, int pageRows);

    bool prepare(const QString& sql);
    // Opens the first page: `from` binds the key's lower bound, `rest` the
    // statement's further values.
    bool start(const QVariant& from, const QVariantList& rest = {});
    // The next row, opening the next page where one ends; false at the end of
    // the rows or after a failure (see failed()).
    bool next();
    bool failed() const { return m_failed; }
    // Closes the page before the next row; next() opens the rest.
    void pause();
    // When a yield is due (see yieldEventsIfDue), closes the page and yields.
    void yieldIfDue();

    // The current row.
    const RowStream& row() const { return m_stream; }
    const DbError& lastError() const { return m_stream.lastError(); }

private:
    bool openPage();
    void keyRead();
    void lastRowRead();
    bool failRead(const QString& text);

    Database& m_db;
    RowStream m_stream;
    const int m_keyColumn;
    const int m_uniqueColumn;
    const qint64 m_pageRows;
    QVariant m_from;
    QVariantList m_rest;
    QByteArray m_key; // the last key read, as text
    bool m_keyRead = false;
    qint64 m_keyRows = 0; // rows read of that key
    QString m_lastRow; // the unique column of the last row before a page edge
    bool m_atLastRow = false; // the page's first row is to be the last row read
    qint64 m_pageLimit = 0;
    qint64 m_pageRowsRead = 0;
    bool m_open = false;
    bool m_end = false;
    bool m_failed = false;
};

} // namespace vestra
