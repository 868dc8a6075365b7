#pragma once

#include "platform/database.h"
#include "platform/dialogs.h"

namespace vestra {

// The warning box of a failed upgrade (one text, ending in one blank).
inline const QString kSchemaUpgradeFailedText =
    QStringLiteral("Unable to Update database to current version. Please Contact Technical Support. VESTRA will "
                   "continue working but the parameter type edit/import")
    + QStringLiteral(" function will not working properly. ");

// Brings the permanent tables of a database made by an earlier version to the
// current column set: the column of the archived results, the minimum and
// maximum of the parameter types and the widths of the identifier columns.
// Each of its fourteen checks asks the database whether its column exists and
// adds or widens columns accordingly; on a current database nothing changes.
// The first failure shows the warning box and skips the remaining checks;
// what ran before it stays. Runs at every load of the main window that
// connected, after the list loaders; on a connection that is not open it does
// nothing. Returns whether every check ran through.
bool UpgradeSchema(Database& db, Dialogs& dialogs);

} // namespace vestra
