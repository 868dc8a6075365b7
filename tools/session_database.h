#pragma once

// How the second sessions among the tools open their database.

#include "platform/database.h"

#include <QTextStream>

// Opens the database named as typed in the connection dialog, with the
// password from the environment variable VESTRA_DB_PASSWORD; on a failure its
// text goes to standard error.
inline bool openSessionDatabase(vestra::Database& db, const QString& name, const QString& user)
{
    const QString connectString = vestra::connectStringFor(name);
    if (!connectString.isEmpty() && db.open(connectString, user, qEnvironmentVariable("VESTRA_DB_PASSWORD")))
        return true;
    QTextStream(stderr) << db.lastError().text << "\n";
    return false;
}
