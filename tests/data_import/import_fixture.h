#pragma once

// A main window on a fresh database of the engine, with a progress host that
// records what the import scheme does to it and can press Cancel.

#include "data_import/csv_import.h"
#include "data_import/import_dialogs.h"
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
        const QString path = f.dir->filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (const QString& line : lines)
            file.write(line.toUtf8() + "\r\n");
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
