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

} // namespace vestra
