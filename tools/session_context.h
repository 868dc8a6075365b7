#pragma once

// The program-wide state of a second session that runs one of the program's
// commands: every box answered from a script (else with its first button).

#include "foundation/app_context.h"
#include "platform/recording_dialogs.h"

#include <QDir>

// The program folder and its settings store are `folder`; `name` and `user`
// are the database name as typed and the account, which the outside tools it
// starts are given.
struct SessionContext {
    SessionContext(vestra::Database& db, const QString& name, const QString& user, const QString& folder)
        : ctx(dialogs, vestra::SettingsStore(QDir(folder).filePath(QStringLiteral("settings.ini"))))
    {
        ctx.sharedConnection = &db;
        ctx.programFolder = folder;
        ctx.settings.Server = name;
        ctx.settings.Username = user;
    }

    vestra::RecordingDialogs dialogs;
    vestra::AppContext ctx;
};
