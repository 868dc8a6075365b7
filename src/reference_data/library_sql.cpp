#include "reference_data/library_sql.h"

#include "foundation/app_context.h"

namespace vestra {

Database* libraryConnection(AppContext& ctx, const QString& title)
{
    if (ctx.hasConnection())
        return &ctx.db();
    ctx.dialogs.info(kConnectionClosedText, title);
    return nullptr;
}

bool readRows(AppContext& ctx, Query& q, const QString& title, const QString& sql, const QVariantList& values)
{
    if (!q.exec(sql, values)) {
        ctx.dialogs.info(q.lastError().text, title);
        return false;
    }
    return true;
}

std::optional<bool> rowExists(AppContext& ctx, const QString& title, const QString& sql, const QVariantList& values)
{
    Database* db = libraryConnection(ctx, title);
    if (!db)
        return std::nullopt;
    Query q(*db);
    if (!readRows(ctx, q, title, sql, values))
        return std::nullopt;
    return q.next();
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
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Double));
}

} // namespace vestra
