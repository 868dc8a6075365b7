#pragma once

// A context on a fixture database with recorded dialogs, for the tests of the
// library dialogs.

#include "foundation/app_context.h"
#include "platform/recording_dialogs.h"
#include "support/fixtures.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace vestra::test {

struct LibraryFixture {
    std::unique_ptr<QTemporaryDir> dir = tempDir();
    RecordingDialogs dialogs;
    Database db;
    AppContext ctx{dialogs, SettingsStore(dir->filePath(QStringLiteral("settings.ini")))};

    bool open(Engine engine)
    {
        if (!openFixture(db, engine, *dir))
            return false;
        ctx.sharedConnection = &db;
        return true;
    }

    bool exec(const QString& sql, const QVariantList& values = {}) { return db.exec(sql, values); }

    // The first column of every row, as text.
    QStringList column(const QString& sql, const QVariantList& values = {})
    {
        QStringList out;
        Query q(db);
        if (!q.exec(sql, values))
            return {QStringLiteral("<error: %1>").arg(q.lastError().text)};
        while (q.next())
            out << (q.isNull(0) ? QStringLiteral("<null>") : q.text(0));
        return out;
    }

    QString scalar(const QString& sql, const QVariantList& values = {})
    {
        const QStringList rows = column(sql, values);
        return rows.isEmpty() ? QString() : rows.first();
    }
};

// Opens the fixture on the engine or fails the test (a missing PostgreSQL
// server is a failure).
#define OPEN_FIXTURE(fixture, engine)                                                                                  \
    do {                                                                                                               \
        if ((engine) == Engine::PostgreSQL && !test::postgresConfigured())                                             \
            QFAIL("VESTRA_TEST_PG is not set: scripts/test starts the PostgreSQL test server");                        \
        QVERIFY2((fixture).open(engine), qPrintable((fixture).db.lastError().text));                                   \
    } while (0)

// Runs `handle` on the next modal window once it is shown, then closes it, so
// that code which opens a window modally can be driven from a test. Records
// the window's object name in `shown`.
inline void onNextModal(QStringList& shown, std::function<void(QWidget*)> handle = {})
{
    QTimer::singleShot(0, [&shown, handle] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window)
            return;
        shown << window->objectName();
        if (handle)
            handle(window);
        if (window->isVisible())
            window->close();
    });
}

// Triggers a menu command that opens a launcher modally and clicks the
// launcher's button; `handle` runs on the window that button opens. Returns
// the object names of the launcher and of that window.
inline QStringList openFromLauncher(QAction* command, const QString& button, std::function<void(QWidget*)> handle = {})
{
    QStringList shown;
    onNextModal(shown, [&shown, button, handle](QWidget* launcher) {
        onNextModal(shown, handle);
        launcher->findChild<QPushButton*>(button)->click();
    });
    command->trigger();
    return shown;
}

inline void engineRows()
{
    QTest::addColumn<Engine>("engine");
    QTest::newRow("sqlite") << Engine::SQLite;
    QTest::newRow("postgresql") << Engine::PostgreSQL;
}

} // namespace vestra::test
