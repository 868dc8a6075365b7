#include "data_import/name_lookups.h"

#include "batch_execution/status_line.h"
#include "foundation/app_context.h"

namespace vestra {

QString GetLocationID(AppContext& ctx, const QString& locationName)
{
    if (ctx.hasConnection()) {
        Query q(ctx.db());
        if (q.exec(QStringLiteral("SELECT Location_ID FROM Locations WHERE Location_Name=?"), {locationName})
            && q.next())
            return q.text(0);
    }
    ShowSystemMessage(ctx, QStringLiteral("Unable to locate Location ID!"), QStringLiteral("BAD"));
    return {};
}

QString GetParameterID(AppContext& ctx, const QString& parameterName)
{
    const QString title = QStringLiteral("Retrieve Parameter ID");
    if (!requireConnection(ctx, title))
        return {};
    Query q(ctx.db());
    if (!q.exec(QStringLiteral("SELECT Parameter_ID FROM Parameters WHERE Parameter_Name=?"), {parameterName})) {
        ctx.dialogs.info(q.lastError().text, title);
        return {};
    }
    if (!q.next()) {
        ctx.dialogs.info(QStringLiteral("Unable to locate Parameter ID!"), title);
        return {};
    }
    return q.text(0);
}

} // namespace vestra
