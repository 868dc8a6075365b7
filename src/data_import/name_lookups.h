#pragma once

#include <QString>
#include <optional>

namespace vestra {

struct AppContext;

// The LOCATION_ID of the first location with exactly this display name; the
// empty text (and "Unable to locate Location ID!" held red on the status
// line) when there is none or the query fails. A failed query's text follows
// on the status line, two blanks after.
QString GetLocationID(AppContext& ctx, const QString& locationName);

// The PARAMETER_ID of the first parameter with exactly this name; the empty
// text with a box titled "Retrieve Parameter ID" when there is none or the
// query fails.
QString GetParameterID(AppContext& ctx, const QString& parameterName);
// The same, telling the two apart: the empty text when there is none, nothing
// when the query failed (after the box of either).
std::optional<QString> lookUpParameterID(AppContext& ctx, const QString& parameterName);

} // namespace vestra
