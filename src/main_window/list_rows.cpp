/*
 * Runs one list query on the shared connection and copies each row's column texts into a ListRow,
 * returning nothing when there is no connection, or after an error box when the statement or the
 * row reading fails.
 */
#include "main_window/list_rows.h"

namespace vestra {

std::optional<std::vector<ListRow>> readListRows(AppContext& ctx, const QString& title, const QString& sql,
                                                 const QVariantList& values)
{
    if (!requireConnection(ctx, title))
        return std::nullopt;
    Query q(ctx.db());
    std::vector<ListRow> rows;
    const bool ran = q.exec(sql, values);
    while (ran && q.next()) {
        QStringList texts;
        for (int c = 0; c < q.columnCount(); ++c)
            texts << q.text(c);
        rows.emplace_back(std::move(texts));
    }
    if (!ran || q.failed()) {
        ctx.dialogs.info(q.lastError().text, title);
        return std::nullopt;
    }
    return rows;
}

} // namespace vestra
