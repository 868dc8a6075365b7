#pragma once

#include "foundation/app_context.h"
#include "platform/database.h"

#include <QString>
#include <QVariantList>

namespace vestra {

// Runs a list loader's query on the shared connection and hands each row to
// `row`; a failure shows the error text in a box titled `title` and returns
// false. Rows handed over before a failure stay wherever the caller put them.
template <typename RowFn>
bool forEachRow(AppContext& ctx, const QString& title, const QString& sql, const QVariantList& values, RowFn row)
{
    if (!requireConnection(ctx, title))
        return false;
    Query q(ctx.db());
    if (!q.exec(sql, values)) {
        ctx.dialogs.info(q.lastError().text, title);
        return false;
    }
    while (q.next())
        row(q);
    return true;
}

} // namespace vestra
