#pragma once

#include <QString>

namespace vestra {

struct AppContext;
class MainMenu;

// Creates a configuration of a tool from the tool's default values, then
// lists it on the EDS Configuration page, chosen in both of its lists.
// Shows every outcome under "Add Configuration"; true when created.
bool addEdsConfiguration(MainMenu& menu, AppContext& ctx, const QString& toolId, const QString& typedId);

// Changes one value of a configuration, found by its full configuration id and
// variable name, and lists the configuration again. Shows every outcome under
// "Update Configuration"; true when a row changed.
bool updateConfigurationValue(MainMenu& menu, AppContext& ctx, const QString& configurationId,
                              const QString& variableName, const QString& value);

// Handlers of the EDS Configuration page.
void EDS_Tool_Click(MainMenu& menu, AppContext& ctx);
void EDSCfgConfigurationID_Click(MainMenu& menu, AppContext& ctx);
void AddConfigurationButton_Click(MainMenu& menu, AppContext& ctx);
void EditVariableButton_Click(MainMenu& menu, AppContext& ctx);

} // namespace vestra
