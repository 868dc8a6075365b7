#pragma once

#include "platform/database.h"

#include <QString>
#include <optional>

namespace vestra {

struct AppContext;
class MainMenu;

// One variable of a tool's catalogue.
struct EdsVariable {
    QString name;
    QString acceptedValue;
    QString defaultValue;
    QString description;
};

enum class EdsVariableMode { Add, Update };

// Reads a catalogue variable by tool id and exact name (values trimmed).
// found is false when there is no such row; empty when the query fails.
struct EdsVariableLookup {
    bool found = false;
    EdsVariable variable;
};
std::optional<EdsVariableLookup> findEdsVariable(Database& db, const QString& toolId, const QString& name);

// What became of a save: written, refused by a check, or failed in the
// database.
enum class EdsVariableSave { Written, Refused, Failed };

// Writes a variable of the Current EDS tool (ctx.currentEdsId). Add: the
// catalogue row, then one row with the default value for every existing
// configuration of the tool. Update: the catalogue row's values. Shows every
// outcome.
EdsVariableSave saveEdsVariable(AppContext& ctx, EdsVariableMode mode, const EdsVariable& entries);

// Handlers of the page's lower half.
void AddVarsButton_Click(MainMenu& menu, AppContext& ctx);
void EditVarsButton_Click(MainMenu& menu, AppContext& ctx);

} // namespace vestra
