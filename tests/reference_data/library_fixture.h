#pragma once

// The main-window fixture with a few readers of the tables, for the tests of
// the library dialogs.

#include "support/main_window_fixture.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

namespace vestra::test {

struct LibraryFixture : MainWindowFixture {
    bool exec(const QString& sql, const QVariantList& values = {}) { return db.exec(sql, values); }

    // The first column of every row, as text ("<null>" for Null).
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

// Opens the fixture on the engine or fails the test.
#define OPEN_FIXTURE(fixture, engine) QVERIFY2((fixture).open(engine), qPrintable((fixture).failure()))

// Runs `handle` on the next modal window, then closes it if it is still
// open, recording its object name in `shown`. The watch ends with the
// fixture's window.
inline void onNextModal(LibraryFixture& f, QStringList& shown, std::function<void(QWidget*)> handle = {})
{
    onNextModal(f.menu.get(), [&shown, handle](QDialog* window) {
        shown << window->objectName();
        if (handle)
            handle(window);
        if (window->isVisible())
            window->reject();
    });
}

// Triggers a menu command that opens a launcher modally and clicks the
// launcher's button; `handle` runs on the window that button opens. Returns
// the object names of the launcher and of that window.
inline QStringList openFromLauncher(LibraryFixture& f, QAction* command, const QString& button,
                                    std::function<void(QWidget*)> handle = {})
{
    QStringList shown;
    onNextModal(f, shown, [&f, &shown, button, handle](QWidget* launcher) {
        onNextModal(f, shown, handle);
        launcher->findChild<QPushButton*>(button)->click();
    });
    command->trigger();
    return shown;
}

} // namespace vestra::test
