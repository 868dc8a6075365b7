#pragma once

#include "platform/database.h"

#include <QString>
#include <optional>

namespace vestra {

struct AppContext;
class MainMenu;

// The three properties of a registered tool.
struct EdsProperties {
    QString appDirectory;
    QString appFilename;
    QString dataDirectory;
};

// A tool's property rows as the registration reads them: how many rows it
// has, and the value of each of the three that is present (trimmed).
struct EdsPropertyRows {
    int count = 0;
    std::optional<QString> appDirectory;
    std::optional<QString> appFilename;
    std::optional<QString> dataDirectory;
};

// Reads a tool's property rows (names compared in upper case). Empty when the
// query fails or its rows end early (db.lastError() says why).
std::optional<EdsPropertyRows> lookupEdsProperties(Database& db, const QString& toolId);

// Registers a new tool: checks the entries, then writes the tool row and its
// three property rows in one transaction and appends the id to the main
// window's tool lists. Shows every outcome under "Add EDS"; true when added.
bool registerEdsTool(MainMenu& menu, AppContext& ctx, const QString& typedId, const EdsProperties& entries);

// Saves the three properties of a registered tool. A tool without property
// rows gets them after the user agrees. Shows every outcome; true when saved.
bool saveEdsProperties(AppContext& ctx, const QString& toolId, const EdsProperties& entries);

// Handlers of the page's upper half.
void EDS_ID_Click(MainMenu& menu, AppContext& ctx);
void UpdateEDSButton_Click(MainMenu& menu, AppContext& ctx);
void AddEDSButton_Click(MainMenu& menu, AppContext& ctx);
void EDS_IDs_Click(MainMenu& menu, AppContext& ctx);

} // namespace vestra
