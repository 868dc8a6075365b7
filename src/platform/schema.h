#pragma once

#include "platform/database.h"
#include "platform/dialect.h"

namespace vestra {

// The version of the table set that ensureSchema() creates, recorded in the
// table SCHEMA_VERSION.
inline constexpr int kSchemaVersion = 1;

// Makes sure every permanent table, index and view of the program exists,
// creating what is missing, records the schema version and seeds the built-in
// APPLICATIONS row ('VESTRA', 'VESTRA'). On PostgreSQL it also creates the
// message queue's functions message.add_message and message.get_message.
// Idempotent: on a current database it changes nothing. Runs when a connection
// opens, before anything reads the tables. Returns false with db.lastError() set.
bool ensureSchema(Database& db);

// The views over the tables (the samples as an EDS tool sees them). PostgreSQL
// refuses to change the type of a column that a view reads, so a type change
// drops them first and ensures them again afterwards.
bool dropViews(Database& db);
bool ensureViews(Database& db);

} // namespace vestra
