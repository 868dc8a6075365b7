#pragma once

#include "batch_manager/batch_entries.h"
#include "foundation/app_context.h"
#include "platform/recording_dialogs.h"
#include "support/fixtures.h"

#include <memory>

namespace vestra::test {

// Fills a schema-filled database with the library described below.
bool seedBatchLibrary(Database& db);

// A schema-filled database holding the library a batch is made of, with the
// context and recorded dialogs a batch routine runs in:
// - location L1 "North Plant" with parameters P_CL and P_PH, whose baseline
//   data run hourly from 03/07/2010 12:10 am to 03/08/2010 11:10 pm;
//   location L2 "South Plant" without baseline data;
// - contaminants AS, CN and HG; event profiles PAT1 (3 steps, one at full
//   peak), PAT2 (2 steps), PAT3 to PAT5 (1 step each);
// - configuration CFG1 of the EDS tool EDS1.
struct BatchLibrary {
    BatchLibrary();

    // Opens the database on the engine and seeds it; false with db.lastError().
    bool open(Engine engine);

    std::unique_ptr<QTemporaryDir> dir;
    Database db;
    RecordingDialogs dialogs;
    AppContext ctx;
};

// Entries that make a valid one-run batch B1 on L1 over 03/07/2010 to
// 03/08/2010 with polling interval 2: Event Start 1 at 06:00 am, CN at 5,
// PAT1; the other event starts still show their prompt.
BatchEntries oneRunEntries();

// Opens a second connection to the database `first` is open on, as a second
// analyst's program would.
bool openSecondConnection(Database& second, Database& first);

// Registers the sample EDS tool built from tools/ as SAMPLE_EDS, with its
// program folder, program file and the data folder given, and its
// configuration CFG_SAMPLE holding the variables given (name, value pairs).
bool registerSampleTool(Database& db, const QString& dataFolder, const QList<QPair<QString, QString>>& variables);

// Lets a tool started on PostgreSQL log in with the test account: writes a
// password file into the folder and names it in PGPASSFILE.
void givePasswordFile(const QTemporaryDir& dir);

// How many rows a query returns.
int countRows(Database& db, const QString& sql, const QVariantList& values = {});

} // namespace vestra::test

// Opens a BatchLibrary named `lib` on the engine; a missing PostgreSQL test
// server is a failure.
#define OPEN_BATCH_LIBRARY(lib, engine)                                                                                \
    if ((engine) == vestra::Engine::PostgreSQL && !vestra::test::postgresConfigured())                                 \
        QFAIL("VESTRA_TEST_PG is not set: scripts/test starts the PostgreSQL test server");                          \
    vestra::test::BatchLibrary lib;                                                                                    \
    QVERIFY2(lib.open(engine), qPrintable(lib.db.lastError().text))
