#pragma once

#include "platform/database.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace vestra::test {

// A fresh temporary folder under $VESTRA_TEST_TMP (or the system's).
std::unique_ptr<QTemporaryDir> tempDir();

// Whether the PostgreSQL test server is configured ($VESTRA_TEST_PG).
bool postgresConfigured();

// A new, empty database on the PostgreSQL test server, as a postgresql:// URL.
QString postgresUrl();

// Opens an empty database of the engine: a new SQLite file in dir, or a new
// database on the PostgreSQL test server.
// QFAILs are left to the caller: returns false with db.lastError() set.
bool openEmpty(Database& db, Engine engine, const QTemporaryDir& dir);

// Opens an empty database and creates the program's schema.
bool openFixture(Database& db, Engine engine, const QTemporaryDir& dir);

} // namespace vestra::test
