#pragma once

#include <QString>

namespace vestra {

struct AppContext;

// The LOCATION_ID of the first location with exactly this display name; the
// empty text (and "Unable to locate Location ID!" held red on the status
// line) when there is none or the query fails.
QString GetLocationID(AppContext& ctx, const QString& locationName);

// The PARAMETER_ID of the first parameter with exactly this name; the empty
// text with a box titled "Retrieve Parameter ID" when there is none or the
// query fails.
QString GetParameterID(AppContext& ctx, const QString& parameterName);

} // namespace vestra
