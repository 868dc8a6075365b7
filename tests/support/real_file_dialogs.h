#pragma once

#include "foundation/app_context.h"
#include "platform/recording_dialogs.h"

#include <QObject>
#include <QStringList>

namespace vestra::test {

// The recorder, except that the file dialogs are the program's real ones.
class RealFileDialogs : public RecordingDialogs {
public:
    QString openFile(const QString& filter, const QString& title, const QString& defaultExtension) override
    {
        RecordingDialogs::openFile(filter, title, defaultExtension);
        return m_real.openFile(filter, title, defaultExtension);
    }
    QString saveFile(const QString& filter, const QString& title, const QString& defaultExtension,
                     const QString& suggestedName = {}) override
    {
        RecordingDialogs::saveFile(filter, title, defaultExtension, suggestedName);
        return m_real.saveFile(filter, title, defaultExtension, suggestedName);
    }

private:
    QtDialogs m_real;
};

// A context on the same database, folder and settings as `from` whose boxes
// go to `dialogs`.
struct SharedContext {
    SharedContext(const AppContext& from, Dialogs& dialogs, const QString& settingsPath)
        : ctx(dialogs, SettingsStore(settingsPath))
    {
        ctx.settings = from.settings;
        ctx.sharedConnection = from.sharedConnection;
        ctx.programFolder = from.programFolder;
    }
    AppContext ctx;
};

// What happened to a real file dialog answered by answerNextFileDialog.
struct FileDialogAnswer {
    bool seen = false;    // the dialog opened
    QString openedIn;     // the folder it showed first
    QStringList boxes;    // the texts of the boxes it raised over itself
    bool refused = false; // it did not take the name and was cancelled
};

// Answers the next real file dialog: types `path` into it and accepts. A box
// the dialog raises (a missing file, a file to replace) is recorded and
// answered Yes when `replace`, else No (or OK); a dialog still open after
// that is cancelled. The watch ends with `owner`.
void answerNextFileDialog(QObject* owner, const QString& path, bool replace, FileDialogAnswer& answer);

} // namespace vestra::test
