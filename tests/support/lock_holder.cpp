/*
 * Runs the session_lock tool as a separate process that holds a database job lock, then ends it
 * gently or by force. Also provides helpers that strip holder details from refusal texts and
 * rebuild the name a connection was opened with.
 */
#include "support/lock_holder.h"

#include "platform/database.h"
#include "support/fixtures.h"

namespace vestra::test {

bool LockHolder::release()
{
    // Closing the tool's standard input is the only signal sent before waiting. Success needs the
    // tool to exit within 30 seconds with code 0.
    process->closeWriteChannel();
    return process->waitForFinished(30000) && process->exitCode() == 0;
}

bool LockHolder::kill()
{
    process->kill();
    return process->waitForFinished(30000);
}

LockHolder holdLock(const QString& database, const QString& kind)
{
    LockHolder h;
    h.process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VESTRA_DB_PASSWORD"), postgresPassword());
    h.process->setProcessEnvironment(env);
    h.process->start(toolPath(QStringLiteral("session_lock")), {database, postgresUser(), kind});
    // Waits for a whole line, up to 30 seconds per wait. If the tool exits or stays silent, the
    // loop stops with line empty, so held() is false.
    while (!h.process->canReadLine() && h.process->waitForReadyRead(30000)) {
    }
    h.line = QString::fromUtf8(h.process->readLine()).trimmed();
    return h;
}

QStringList withoutHolders(QStringList texts)
{
    // section keeps only the text before the first "  Held by "; a text without that marker stays
    // whole.
    for (QString& text : texts)
        text = text.section(QStringLiteral("  Held by "), 0, 0);
    return texts;
}

QString typedName(const Database& db)
{
    const QSqlDatabase h = db.handle();
    if (db.engine() == Engine::SQLite)
        return h.databaseName();
    // PostgreSQL connections are rebuilt as a URL from host, port and database name, without the
    // account.
    return QStringLiteral("postgresql://%1:%2/%3").arg(h.hostName()).arg(h.port()).arg(h.databaseName());
}

} // namespace vestra::test
