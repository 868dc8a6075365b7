#include "platform/table_emptying.h"

#include "platform/database.h"
#include "platform/dialect.h"

#include <QElapsedTimer>
#include <algorithm>

namespace vestra {

namespace {

// What one part may take; the parts grow or shrink towards it. A part that
// grew on a fast stretch can meet a slow one (a checkpoint, a busy disk): the
// largest parts take a few hundredths of a second on a quiet machine.
constexpr qint64 kPartMs = 40;
constexpr qint64 kLargestSQLitePart = 16384; // rows
constexpr qint64 kLargestPostgresPart = 512; // table pages
// How long TRUNCATE may wait for the lock of a table that another session
// reads before the table goes in parts instead (its lock request would also
// hold up every other session's access to the table meanwhile).
const QString kTruncateWait = QStringLiteral("100ms");

// The size of the next part: rows on SQLite, table pages on PostgreSQL.
class PartSize {
public:
    PartSize(qint64 first, qint64 largest) : m_size(first), m_largest(largest) {}
    qint64 size() const { return m_size; }
    void took(qint64 ms)
    {
        if (ms * 4 < kPartMs)
            m_size = std::min(m_size * 2, m_largest);
        else if (ms > kPartMs)
            m_size = std::max<qint64>(m_size / 2, 1);
    }

private:
    qint64 m_size;
    const qint64 m_largest;
};

// Runs part(size, more) in a transaction of its own until it leaves nothing
// more, timing each part.
template <typename Part>
bool inParts(Database& db, PartSize size, const std::function<void()>& betweenParts, Part part)
{
    for (;;) {
        QElapsedTimer timer;
        timer.start();
        bool more = false;
        {
            Transaction tx(db);
            if (!tx.isOpen() || !part(size.size(), more) || !tx.commit())
                return false;
        }
        if (!more)
            return true;
        size.took(timer.elapsed());
        if (betweenParts)
            betweenParts();
    }
}

// SQLite has no MVCC: the rows of a part are gone once it commits, so each
// part is simply the first rows by rowid.
bool deleteSQLiteRows(Database& db, const QString& table, const std::function<void()>& betweenParts)
{
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE rowid IN (SELECT rowid FROM %1 ORDER BY rowid LIMIT ?)")
                            .arg(table);
    return inParts(db, PartSize(4096, kLargestSQLitePart), betweenParts, [&](qint64 rows, bool& more) {
        if (!db.exec(sql, {rows}))
            return false;
        more = db.rowsAffected() == rows;
        return true;
    });
}

bool truncateAtOnce(Database& db, const QString& table)
{
    Transaction tx(db);
    return tx.isOpen() && db.exec(QStringLiteral("SELECT set_config('lock_timeout', ?, true)"), {kTruncateWait})
        && db.exec(QStringLiteral("TRUNCATE TABLE %1").arg(table)) && tx.commit();
}

// The deleted rows of PostgreSQL stay in the table as dead ones until it is
// vacuumed, and a part that looked for the first live rows would walk past
// all of them again: the parts are ranges of table pages instead.
bool deletePostgresPages(Database& db, const QString& table, const std::function<void()>& betweenParts)
{
    qint64 pages = 0;
    {
        Query q(db);
        if (!q.exec(QStringLiteral("SELECT pg_relation_size(CAST(CAST(? AS TEXT) AS REGCLASS)) / "
                                   "CAST(current_setting('block_size') AS INTEGER)"),
                    {table})
            || !q.next())
            return false;
        pages = q.value(0).toLongLong();
        q.finish();
    }
    const QString sql =
        QStringLiteral("DELETE FROM %1 WHERE ctid >= CAST(? AS TID) AND ctid < CAST(? AS TID)").arg(table);
    qint64 from = 0;
    return inParts(db, PartSize(64, kLargestPostgresPart), betweenParts, [&](qint64 count, bool& more) {
        const qint64 to = from + count;
        if (!db.exec(sql, {QStringLiteral("(%1,0)").arg(from), QStringLiteral("(%1,0)").arg(to)}))
            return false;
        from = to;
        more = from < pages;
        return true;
    });
}

} // namespace

bool emptyTablesInParts(Database& db, const QStringList& tables, const std::function<void()>& betweenParts)
{
    if (db.inTransaction())
        return emptyTables(db, tables);
    for (const QString& table : tables) {
        const bool emptied = db.engine() == Engine::SQLite ? deleteSQLiteRows(db, table, betweenParts)
                                                           : truncateAtOnce(db, table)
                                 || deletePostgresPages(db, table, betweenParts);
        if (!emptied)
            return false;
    }
    return true;
}

} // namespace vestra
