/*
 * Provides support code for batch-run tests. seedBatchLibrary fills a fresh library in one
 * transaction with locations, parameters, 48 hours of baseline samples per parameter,
 * contaminants, patterns and one tool configuration. BatchLibrary bundles a temporary folder, a
 * settings file in it, and a database opened with that schema and seed. Helper functions build one
 * run's entries that match the seeded dates, open a second connection to the same database,
 * register the sample tool, write a PostgreSQL password file and count query rows.
 */
#include "support/batch_fixture.h"

#include "platform/schema.h"
#include "platform/settings_store.h"

#include <QFile>
#include <QFileInfo>

namespace vestra::test {

bool seedBatchLibrary(Database& db)
{
    // run defaults to no bound values, so literal statements need no second argument.
    const auto run = [&](const QString& sql, const QVariantList& values = {}) { return db.exec(sql, values); };
    // Each insert runs only while ok is still true, so the first failure skips the rest, and
    // commit is attempted only when every insert succeeded.
    Transaction tx(db);
    bool ok = tx.isOpen();
    ok = ok && run(QStringLiteral("INSERT INTO Locations VALUES ('L1', 'North Plant', 1)"));
    ok = ok && run(QStringLiteral("INSERT INTO Locations VALUES ('L2', 'South Plant', 2)"));
    ok = ok && run(QStringLiteral("INSERT INTO Parameters (Parameter_ID, Parameter_Name, Parameter_Type_ID) "
                                  "VALUES ('P_CL', 'Chlorine', 'CL')"));
    ok = ok && run(QStringLiteral("INSERT INTO Parameters (Parameter_ID, Parameter_Name, Parameter_Type_ID) "
                                  "VALUES ('P_PH', 'pH', 'PH')"));
    ok = ok && run(QStringLiteral("INSERT INTO Location_Parameters VALUES ('L1', 'P_CL')"));
    ok = ok && run(QStringLiteral("INSERT INTO Location_Parameters VALUES ('L1', 'P_PH')"));
    const QDateTime first(QDate(2010, 3, 7), QTime(0, 10));
    // 48 hourly steps from 00:10 on 03/07/2010 give 96 rows for the two parameters, covering 03/07
    // and 03/08, the dates oneRunEntries uses.
    for (int hour = 0; ok && hour < 48; ++hour) {
        for (const char* parameter : {"P_CL", "P_PH"})
            ok = ok && run(QStringLiteral("INSERT INTO Baseline_Data (Parameter_ID, Time_Step, Sample_Value, "
                                          "Sample_Quality, Event_Status) VALUES (?, ?, '1.5', 'Normal', '0')"),
                           {QString::fromLatin1(parameter), first.addSecs(hour * 3600)});
    }
    for (const char* contaminant : {"AS", "CN", "HG"})
        ok = ok && run(QStringLiteral("INSERT INTO Contaminants VALUES (?, 'CL', '0.1*X')"),
                       {QString::fromLatin1(contaminant)});
    // Patterns are stored as (id, step, percent) rows: PAT1 has three steps, PAT2 two, and PAT3 to
    // PAT5 one each.
    const struct {
        const char* id;
        int step;
        const char* percent;
    } steps[] = {{"PAT1", 1, "0.5"}, {"PAT1", 2, "1"}, {"PAT1", 3, "0.5"}, {"PAT2", 1, "1"}, {"PAT2", 2, "0.5"},
                 {"PAT3", 1, "1"},   {"PAT4", 1, "1"}, {"PAT5", 1, "1"}};
    for (const auto& s : steps)
        ok = ok && run(QStringLiteral("INSERT INTO Patterns VALUES (?, ?, ?)"),
                       {QString::fromLatin1(s.id), QString::number(s.step), QString::fromLatin1(s.percent)});
    ok = ok && run(QStringLiteral("INSERT INTO Applications VALUES ('EDS1', 'Tool One')"));
    ok = ok && run(QStringLiteral("INSERT INTO Application_Variables VALUES ('CFG1', 'EDS1', 'LEVEL', '3')"));
    return ok && tx.commit();
}

// SettingsStore takes its path from dir, so dir must already be constructed when ctx is
// initialised.
BatchLibrary::BatchLibrary()
    : dir(tempDir()), ctx(dialogs, SettingsStore(dir->filePath(QStringLiteral("settings.ini"))))
{
}

bool BatchLibrary::open(Engine engine)
{
    // The callback receives the newly opened database; it creates the schema and seeds the data,
    // and any failure makes open return false.
    if (!openFilled(db, engine, *dir, QStringLiteral("batch library"),
                    [](Database& filled) { return ensureSchema(filled) && seedBatchLibrary(filled); }))
        return false;
    // ctx keeps a raw pointer to db, and it is set only after a successful open.
    ctx.sharedConnection = &db;
    return true;
}

BatchEntries oneRunEntries()
{
    BatchEntries e;
    e.batchId = QStringLiteral("B1");
    e.location = QStringLiteral("North Plant");
    e.startDate = QStringLiteral("03/07/2010");
    e.endDate = QStringLiteral("03/08/2010");
    e.configuration = QStringLiteral("Setpoint Algorithm");
    e.pollingInterval = QStringLiteral("2");
    // Only the first event start is a real time; the other two slots hold the prompt text.
    e.eventStarts = {QStringLiteral("03/07/2010 06:00 am"), kEventStartPrompt, kEventStartPrompt};
    e.contaminants[0] = QStringLiteral("CN");
    e.concentrations[0] = QStringLiteral("5");
    e.profiles[0] = QStringLiteral("PAT1");
    return e;
}

bool openSecondConnection(Database& second, Database& first)
{
    const QSqlDatabase h = first.handle();
    // SQLite reconnects by file name alone. PostgreSQL rebuilds a URL from the first connection's
    // host, port and database, and takes its credentials from environment variables.
    if (first.engine() == Engine::SQLite)
        return second.open(connectStringFor(h.databaseName()), {}, {});
    const QString url = QStringLiteral("postgresql://%1:%2/%3").arg(h.hostName()).arg(h.port()).arg(h.databaseName());
    return second.open(connectStringFor(url), qEnvironmentVariable("VESTRA_TEST_PG_USER"),
                       qEnvironmentVariable("VESTRA_TEST_PG_PASSWORD"));
}

bool registerSampleTool(Database& db, const QString& dataFolder, const QList<QPair<QString, QString>>& variables)
{
    const QString tool = QStringLiteral("SAMPLE_EDS");
    const QFileInfo program(toolPath(QStringLiteral("sample_eds")));
    Transaction tx(db);
    // The tool row goes in first; the property and variable rows that follow all refer to it,
    // inside the same transaction.
    bool ok = tx.isOpen() && db.exec(QStringLiteral("INSERT INTO Applications VALUES (?, 'Sample tool')"), {tool});
    // The tool's program folder and file name come from the sample_eds tool path; the data folder
    // comes from the caller.
    const QList<QPair<QString, QString>> properties = {{QStringLiteral("APPDIRECTORY"), program.absolutePath()},
                                                       {QStringLiteral("APPFILENAME"), program.fileName()},
                                                       {QStringLiteral("DATADIRECTORY"), dataFolder}};
    for (const auto& p : properties)
        ok = ok && db.exec(QStringLiteral("INSERT INTO Application_Properties VALUES (?, ?, ?)"), {tool, p.first, p.second});
    for (const auto& v : variables)
        ok = ok && db.exec(QStringLiteral("INSERT INTO Application_Variables VALUES ('CFG_SAMPLE', ?, ?, ?)"),
                           {tool, v.first, v.second});
    return ok && tx.commit();
}

void givePasswordFile(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("pgpass"));
    QFile f(path);
    // If the file cannot be opened, the function returns without setting PGPASSFILE.
    if (!f.open(QIODevice::WriteOnly))
        return;
    // Wildcards make the single line match any host, port and database for this user.
    f.write(QStringLiteral("*:*:*:%1:%2\n").arg(postgresUser(), postgresPassword()).toLocal8Bit());
    f.close();
    // Owner-only permissions are set because libpq ignores password files that others can read.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    qputenv("PGPASSFILE", path.toLocal8Bit());
}

int countRows(Database& db, const QString& sql, const QVariantList& values)
{
    Query q(db);
    // A failed query returns -1, so callers can tell it apart from a query that matched no rows.
    if (!q.exec(sql, values))
        return -1;
    int rows = 0;
    while (q.next())
        ++rows;
    return rows;
}

} // namespace vestra::test
