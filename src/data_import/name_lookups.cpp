/*
 * Looks up ids by their display names with a bound name on ctx's database. GetLocationID reports
 * any miss on the status line, adding the query's error text when there is one. lookUpParameterID
 * reports in a box and tells an absent name (the empty text) from a failed query (nullopt).
 * GetParameterID folds both of those cases into the empty text.
 */
#include "data_import/name_lookups.h"

#include "batch_execution/status_line.h"
#include "foundation/app_context.h"

namespace vestra {

QString GetLocationID(AppContext& ctx, const QString& locationName)
{
    QString failure;
    // Without a connection no query is made, and the message appears with no cause.
    if (ctx.hasConnection()) {
        Query q(ctx.db());
        const bool ran = q.exec(QStringLiteral("SELECT Location_ID FROM Locations WHERE Location_Name=?"),
                                {locationName});
        if (ran && q.next())
            return q.text(0);
        // A query that ran but found no row leaves failure empty, so only the plain message shows.
        if (!ran || q.failed())
            failure = q.lastError().text;
    }
    // A failed statement's text follows, so that the status line names the
    // cause of a lookup that could not be made.
    ShowSystemMessage(ctx, TextWithCause(QStringLiteral("Unable to locate Location ID!"), failure),
                      QStringLiteral("BAD"));
    return {};
}

std::optional<QString> lookUpParameterID(AppContext& ctx, const QString& parameterName)
{
    const QString title = QStringLiteral("Retrieve Parameter ID");
    // Without a connection nothing is queried and nullopt comes back, as for a failed query.
    if (!requireConnection(ctx, title))
        return std::nullopt;
    Query q(ctx.db());
    const bool ran = q.exec(QStringLiteral("SELECT Parameter_ID FROM Parameters WHERE Parameter_Name=?"),
                            {parameterName});
    if (ran && q.next())
        return q.text(0);
    if (!ran || q.failed()) {
        ctx.dialogs.info(q.lastError().text, title);
        return std::nullopt;
    }
    ctx.dialogs.info(QStringLiteral("Unable to locate Parameter ID!"), title);
    return QString();
}

QString GetParameterID(AppContext& ctx, const QString& parameterName)
{
    return lookUpParameterID(ctx, parameterName).value_or(QString());
}

} // namespace vestra
