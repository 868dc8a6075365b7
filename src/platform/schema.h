#pragma once

#include "platform/database.h"

namespace vestra {

// The version of the table set that ensureSchema() creates.
inline constexpr int kSchemaVersion = 1;

// Makes sure every permanent table, index and view of the program exists,
// creating what is missing and seeding the built-in APPLICATIONS row
// ('VESTRA', 'VESTRA'). Idempotent. Returns false with db.lastError() set.
bool ensureSchema(Database& db);

// Whether a table or a column exists (names compared without regard to case).
bool tableExists(Database& db, const QString& table);
bool columnExists(Database& db, const QString& table, const QString& column);

} // namespace vestra
