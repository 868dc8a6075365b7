#pragma once

// The importers of the reference library. Each reads one CSV layout through
// the import scheme (csv_import.h) and takes the full path of the file and a
// row count the caller has set to 0; each returns true at the normal end.
// False with ctx.cancelFlag set means the user (or the importer on the user's
// answer) stopped the import; false without it, a failure already shown.
// Every value reaches the database bound, so an apostrophe in an id or a
// name is stored as written.

#include <QString>

namespace vestra {

struct AppContext;
class ImportHost;

// CONTAMINANT_ID, PARAMETER_TYPE_ID, REACTION_FACTOR into CONTAMINANTS. The
// rows of one contaminant are written in one transaction: a contaminant
// rejected for an unknown type or unbalanced parentheses loses the rows this
// import wrote for it (and they are not counted), never rows stored before.
bool ImportContaminants(AppContext& ctx, ImportHost& host, const QString& path, int& rowCount);

// EVENT_PROFILE, PERCENT_PEAK_CONCENTRATION, STEPS into PATTERNS.
bool ImportEventProfiles(AppContext& ctx, ImportHost& host, const QString& path, int& rowCount);

// PARAMETER_TYPE_ID, PARAMETER_TYPE_DESCRIPTION, MINIMUM_VALUE, MAXIMUM_VALUE
// into PARAMETER_TYPES.
bool ImportParameterTypes(AppContext& ctx, ImportHost& host, const QString& path, int& rowCount);
// PARAMETER_ID, PARAMETER_NAME, PARAMETER_TYPE_ID, SETPOINT_LO, SETPOINT_HI
// into PARAMETERS, creating a missing parameter type on the way.
bool ImportParameters(AppContext& ctx, ImportHost& host, const QString& path, int& rowCount);

// LOCATION_ID, LOCATION_NAME into LOCATIONS with the next display orders.
bool ImportLocations(AppContext& ctx, ImportHost& host, const QString& path, int& rowCount);
// LOCATION_ID, PARAMETER_ID into LOCATION_PARAMETERS.
bool ImportLocationParameters(AppContext& ctx, ImportHost& host, const QString& path, int& rowCount);

// APPLICATION_ID, APPLICATION_NAME into APPLICATIONS.
bool ImportApplications(AppContext& ctx, ImportHost& host, const QString& path, int& rowCount);
// APPLICATION_ID, PROPERTY_NAME, PROPERTY_VALUE into APPLICATION_PROPERTIES;
// an existing property is overwritten after the user's Yes.
bool ImportApplicationProperties(AppContext& ctx, ImportHost& host, const QString& path, int& rowCount);

// APPLICATION_ID, VARIABLE_NAME, VARIABLE_DESCRIPTION, VARIABLE_ACCEPTED_VALUE,
// VARIABLE_DEFAULT_VALUE into ANALYSIS_VARIABLES; an existing variable stops
// the import.
bool ImportAnalysisVariables(AppContext& ctx, ImportHost& host, const QString& path, int& rowCount);
// CONFIGURATION_ID, APPLICATION_ID, VARIABLE_NAME, VARIABLE_VALUE into
// APPLICATION_VARIABLES; an existing value is overwritten after the user's Yes.
bool ImportApplicationVariables(AppContext& ctx, ImportHost& host, const QString& path, int& rowCount);

} // namespace vestra
