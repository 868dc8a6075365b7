#pragma once

#include "foundation/app_context.h"
#include "main_window/main_menu.h"
#include "platform/recording_dialogs.h"
#include "support/fixtures.h"

#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace vestra::test {

// A main window with every handler attached, on a fresh schema-filled
// database of the engine, its boxes recorded by RecordingDialogs.
struct MainWindowFixture {
    std::unique_ptr<QTemporaryDir> dir = tempDir();
    RecordingDialogs dialogs;
    AppContext ctx{dialogs, SettingsStore(dir->filePath(QStringLiteral("settings.ini")))};
    Database db;
    std::unique_ptr<MainMenu> menu;

    // Opens the database and builds the window; false with failure() set.
    // PostgreSQL needs the test server (scripts/test starts it).
    bool open(Engine engine);
    // The same on the database a user would type `name` for, as it stands.
    bool open(const QString& name);
    QString failure() const;

private:
    void buildWindow();

    bool m_postgresMissing = false;
};

// The entries of a combo box and the lines of a list, in order.
QStringList comboEntries(const QComboBox* combo);
QStringList listTexts(const QListWidget* list);

// Runs `step` on the next modal dialog that opens from now on (the one a
// handler is about to show with exec()), once its event loop runs; the step
// closes it, and one it left open is closed after it. The watch ends with
// `owner`.
void onNextModal(QObject* owner, std::function<void(QDialog*)> step);

// Calls `shown` on every modal dialog as it is shown, until `owner` goes.
void onEveryModal(QObject* owner, std::function<void(QDialog*)> shown);

} // namespace vestra::test
