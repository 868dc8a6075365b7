#pragma once

#include "platform/database.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace vestra::test {

// A fresh temporary folder under $VESTRA_TEST_TMP (or the system's).
std::unique_ptr<QTemporaryDir> tempDir();

// Whether the PostgreSQL test server is configured ($VESTRA_TEST_PG).
bool postgresConfigured();
// The test server's account ($VESTRA_TEST_PG_USER, $VESTRA_TEST_PG_PASSWORD).
QString postgresUser();
QString postgresPassword();

// A new, empty database on the PostgreSQL test server, as a postgresql:// URL.
QString postgresUrl();

// The engines a database test runs on, and the names of their rows.
const QList<Engine>& engines();
QString engineName(Engine engine);
// Adds the column "engine" and one row per engine, named after it.
void addEngineRows();
// The same with a Boolean column `flag`: two rows per engine, named after the
// engine and whenTrue or whenFalse.
void addEngineRows(const char* flag, const char* whenTrue, const char* whenFalse);

// The name of a new, empty database as a user would type it: the path of a
// SQLite file in dir, or the URL of a new database on the PostgreSQL test
// server. Empty when the server cannot make one.
QString newDatabaseName(Engine engine, const QTemporaryDir& dir);
// Opens a database by its typed name, with the test server's account.
bool openNamed(Database& db, const QString& name);

// Opens an empty database of the engine: a new SQLite file in dir, or a new
// database on the PostgreSQL test server.
// QFAILs are left to the caller: returns false with db.lastError() set.
bool openEmpty(Database& db, Engine engine, const QTemporaryDir& dir);

// Opens a new database holding the program's schema and nothing else (on
// PostgreSQL a copy, as openFilled makes).
bool openFixture(Database& db, Engine engine, const QTemporaryDir& dir);

// Opens a new database that `fill` has filled: on SQLite a new file in dir,
// filled now; on PostgreSQL a copy of the database this program filled at the
// first fixture of that kind (fixtures of one kind fill alike).
bool openFilled(Database& db, Engine engine, const QTemporaryDir& dir, const QString& kind,
                const std::function<bool(Database&)>& fill);

// The first value of a query's first row as a whole number; -1 on failure.
int scalar(Database& db, const QString& sql, const QVariantList& values = {});
// The first value of every row of a query, as text.
QStringList firstColumn(Database& db, const QString& sql, const QVariantList& values = {});

// PostgreSQL: has the server end a session (by its process number, from
// another connection) and waits until it has.
bool endSession(Database& admin, int session);
// Whether a text is one the server or libpq gives for a session the server
// ended: its reason, or the account of the broken connection.
bool namesTheEnd(const QString& text);

// The path of a program built from tools/.
QString toolPath(const QString& name);

// While it lives, every read whose statement text holds `sqlPart` ends as
// failed after `rows` rows, as a read cut short does.
class CutReads {
public:
    CutReads(const QString& sqlPart, int rows) { setReadCutShortForTests(sqlPart, rows); }
    ~CutReads() { setReadCutShortForTests({}, 0); }
    CutReads(const CutReads&) = delete;
    CutReads& operator=(const CutReads&) = delete;
};

} // namespace vestra::test

// A database test on PostgreSQL fails (it is not skipped) when the test server
// is not configured.
#define VESTRA_REQUIRE_ENGINE(engine)                                                                                \
    do {                                                                                                             \
        if ((engine) == vestra::Engine::PostgreSQL && !vestra::test::postgresConfigured())                           \
            QFAIL("VESTRA_TEST_PG is not set: scripts/test starts the PostgreSQL test server");                     \
    } while (false)

// Opens a schema-filled database of the engine in dir, or fails the test.
#define VESTRA_OPEN_FIXTURE(db, engine, dir)                                                                         \
    do {                                                                                                             \
        VESTRA_REQUIRE_ENGINE(engine);                                                                               \
        QVERIFY2(vestra::test::openFixture(db, engine, dir), qPrintable((db).lastError().text));                    \
    } while (false)
