/*
 * Every step here runs on the shared connection and turns a failure into a plain return value,
 * showing the failure's text in an information box under the caller's title first. rowExists is
 * built from selectRows and readFailed, and keyIsFree from rowExists, so the box for a failed read
 * is shown at the lowest level and the callers above only pass the result on.
 */
#include "reference_data/library_sql.h"

#include "foundation/app_context.h"

namespace vestra {

Database* libraryConnection(AppContext& ctx, const QString& title)
{
    return requireConnection(ctx, title) ? &ctx.db() : nullptr;
}

std::optional<Query> selectRows(AppContext& ctx, const QString& title, const QString& sql, const QVariantList& values)
{
    Database* db = libraryConnection(ctx, title);
    if (!db)
        return std::nullopt;
    // The query is built in place around the connection and returned with its rows not yet read,
    // so the caller's first next() gives the first row.
    std::optional<Query> q(std::in_place, *db);
    if (!q->exec(sql, values)) {
        ctx.dialogs.info(q->lastError().text, title);
        return std::nullopt;
    }
    return q;
}

bool readFailed(AppContext& ctx, const QString& title, const Query& q)
{
    if (!q.failed())
        return false;
    ctx.dialogs.info(q.lastError().text, title);
    return true;
}

std::optional<bool> rowExists(AppContext& ctx, const QString& title, const QString& sql, const QVariantList& values)
{
    auto q = selectRows(ctx, title, sql, values);
    if (!q)
        return std::nullopt;
    const bool found = q->next();
    // The read is checked after next(), so a fetch that failed is reported as a failure rather
    // than counted as no row.
    if (readFailed(ctx, title, *q))
        return std::nullopt;
    return found;
}

bool keyIsFree(AppContext& ctx, const QString& title, const QString& sql, const QVariantList& values,
               const QString& takenText, const QString& takenTitle)
{
    const auto taken = rowExists(ctx, title, sql, values);
    if (!taken)
        return false;
    if (*taken)
        ctx.dialogs.info(takenText, takenTitle.isEmpty() ? title : takenTitle);
    // A failed probe also gives false, so an insert stops both when the key is taken and when the
    // probe failed; each case has already shown its own box.
    return !*taken;
}

bool writeRow(AppContext& ctx, const QString& title, const QString& sql, const QVariantList& values)
{
    Database* db = libraryConnection(ctx, title);
    if (!db)
        return false;
    if (!db->exec(sql, values)) {
        ctx.dialogs.info(db->lastError().text, title);
        return false;
    }
    return true;
}

QVariant numberOrNull(const std::optional<double>& value)
{
    // A null QVariant of Double type binds a typed Null: an empty value writes Null, 3.5 writes
    // 3.5.
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Double));
}

} // namespace vestra
