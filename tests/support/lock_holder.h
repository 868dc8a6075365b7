#pragma once

#include "platform/database.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

namespace vestra::test {

// A second program holding one of the database's job locks
// (tools/session_lock), as another analyst's session would.
struct LockHolder {
    std::unique_ptr<QProcess> process;
    // "held", or "refused: " and the refusal.
    QString line;

    bool held() const { return line == QLatin1String("held"); }
    qint64 pid() const { return process->processId(); }
    // Ends it as a program ends: the lock is given back on the way out.
    bool release();
    // Ends it with SIGKILL: nothing of it runs any more.
    bool kill();
};

// Starts the holder on a database named as the user types it, with the test
// server's account; kind is "import" or "execution". Returns once it has said
// whether it holds the lock.
LockHolder holdLock(const QString& database, const QString& kind);

// The texts with the holder cut off a refusal ("  Held by ...").
QStringList withoutHolders(QStringList texts);

// The database name a connection was opened with, as the user would type it.
QString typedName(const Database& db);

} // namespace vestra::test
