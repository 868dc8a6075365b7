#pragma once

// A main window on a fresh database of the engine, with a progress host that
// records what the import scheme does to it and can press Cancel.

#include "data_import/bulk_loader_files.h"
#include "data_import/csv_import.h"
#include "data_import/import_dialogs.h"
#include "foundation/settings.h"
#include "support/lock_holder.h"
#include "support/main_window_fixture.h"

#include <QFile>
#include <QTest>

namespace vestra::test {

struct TestHost : ImportHost {
    AppContext* ctx = nullptr;
    MainMenu* menu = nullptr;
    int maximum = -1;
    int steps = 0;
    int cancelAtStep = -1; // Cancel is clicked while this record step yields

    void startProgress(int max) override { maximum = max; }
    void advanceProgress() override
    {
        if (++steps == cancelAtStep)
            ctx->cancelFlag = true;
    }
    MainMenu* mainMenu() override { return menu; }
};

// Opens a new schema-filled database of the engine by the name a user would
// type, as the program would have it for the bulk loader of this build: the
// name in ctx.settings (which the import hands the loader), the account in
// the settings store (whose own connection names another database), the
// program folder in dir. False with `failure` set.
inline bool openForLoader(Engine engine, const QTemporaryDir& dir, AppContext& ctx, Database& db, QString& failure)
{
    if (engine == Engine::PostgreSQL && !postgresConfigured()) {
        failure = QStringLiteral("VESTRA_TEST_PG is not set: scripts/test starts the PostgreSQL test server");
        return false;
    }
    if (!openFixture(db, engine, dir)) {
        failure = db.lastError().text;
        return false;
    }
    const QString name = typedName(db);
    ctx.sharedConnection = &db;
    ctx.programFolder = dir.path();
    ctx.settings.Server = name;
    Settings stored;
    stored.Server = QStringLiteral("not this one");
    stored.Username = postgresUser();
    stored.Password = postgresPassword();
    SaveSettings(stored, ctx.settingsStore);
    qputenv("VESTRA_SETTINGS", ctx.settingsStore.filePath().toLocal8Bit());
    qputenv("VESTRA_REGISTRY", dir.filePath(QStringLiteral("registry.ini")).toLocal8Bit());
    qputenv("VESTRA_LOADER", toolPath(kLoaderName).toLocal8Bit());
    return true;
}

struct ImportFixture {
    MainWindowFixture f;
    TestHost host;

    bool open(Engine engine)
    {
        qputenv("VESTRA_REGISTRY", f.dir->filePath(QStringLiteral("registry.ini")).toLocal8Bit());
        if (!f.open(engine))
            return false;
        host.ctx = &f.ctx;
        host.menu = f.menu.get();
        return true;
    }

    // Writes a CSV file (lines as given, CRLF-ended) and returns its path.
    QString csv(const QStringList& lines, const QString& name = QStringLiteral("import.csv"))
    {
        QByteArray bytes;
        for (const QString& line : lines)
            bytes += line.toUtf8() + "\r\n";
        return file(bytes, name);
    }

    // Writes the bytes as a file and returns its path; empty when they could
    // not be written whole.
    QString file(const QByteArray& bytes, const QString& name = QStringLiteral("import.csv"))
    {
        const QString path = f.dir->filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
            return {};
        return path;
    }

    // Runs an importer on the lines; rowCount gets its count.
    bool import(const Importer& importer, const QStringList& lines, int& rowCount)
    {
        rowCount = 0;
        f.ctx.cancelFlag = false;
        return importer(f.ctx, host, csv(lines), rowCount);
    }

    QStringList messages() const { return f.dialogs.messages(); }
    QStringList rows(const QString& sql) { return firstColumn(f.db, sql); }
};

} // namespace vestra::test

#define OPEN_IMPORT_FIXTURE(fixture, engine) QVERIFY2((fixture).open(engine), qPrintable((fixture).f.failure()))
