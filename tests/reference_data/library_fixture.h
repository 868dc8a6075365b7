#pragma once

// Drivers of the library dialogs' modal windows, on the main-window fixture.

#include "support/main_window_fixture.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

namespace vestra::test {

// Opens the fixture on the engine or fails the test.
#define OPEN_FIXTURE(fixture, engine) QVERIFY2((fixture).open(engine), qPrintable((fixture).failure()))

// Runs `handle` on the next modal window, then closes it if it is still
// open, recording its object name in `shown`. The watch ends with the
// fixture's window.
inline void onNextModal(MainWindowFixture& f, QStringList& shown, std::function<void(QWidget*)> handle = {})
{
    onNextModal(f.menu.get(), [&shown, handle](QDialog* window) {
        shown << window->objectName();
        if (handle)
            handle(window);
    });
}

// Triggers a menu command that opens a launcher modally and clicks the
// launcher's button; `handle` runs on the window that button opens. Returns
// the object names of the launcher and of that window.
inline QStringList openFromLauncher(MainWindowFixture& f, QAction* command, const QString& button,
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
