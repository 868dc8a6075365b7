#include "platform/database_lock.h"

#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/system_names.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vestra {

namespace {

// The advisory-lock keys: the program's own namespace, then the kind.
constexpr int kLockNamespace = 0x56455354; // "VEST"

int keyOf(DatabaseLockKind kind)
{
    return kind == DatabaseLockKind::BaselineImport ? 1 : 2;
}

QString textOf(DatabaseLockKind kind)
{
    return kind == DatabaseLockKind::BaselineImport ? kImportRunningText : kExecutionRunningText;
}

QString fileSuffixOf(DatabaseLockKind kind)
{
    return kind == DatabaseLockKind::BaselineImport ? QStringLiteral("-import.lock")
                                                    : QStringLiteral("-execution.lock");
}

// This process as a refused caller should read it.
QString thisProcess()
{
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = QStringLiteral("VESTRA");
    return QStringLiteral("%1 (process %2) on %3, user %4")
        .arg(name)
        .arg(QCoreApplication::applicationPid())
        .arg(systemComputerName(), systemUserName());
}

// Whether a holder's description may be quoted. A holder that could not
// write its own (another account's lock file) leaves the last writer's in
// place, and that one may have died without clearing it: a process on this
// computer that no longer exists holds nothing. One on another computer (a
// database on a shared folder) cannot be checked from here.
bool describesLiveHolder(const QString& description)
{
    static const QRegularExpression named(QStringLiteral("\\(process (\\d+)\\) on (.*), user "));
    const QRegularExpressionMatch m = named.match(description);
    if (!m.hasMatch() || m.captured(2) != systemComputerName())
        return true;
    const pid_t pid = pid_t(m.captured(1).toLongLong());
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

// An advisory lock is counted per session, so a second take on the same
// connection would succeed: the locks this process's connections hold.
QSet<QPair<const Database*, int>>& heldOnConnections()
{
    static QSet<QPair<const Database*, int>> held;
    return held;
}

// Who holds the advisory lock, from the server's own lists.
QString postgresHolder(Database& db, DatabaseLockKind kind)
{
    Query q(db);
    if (!q.exec(QStringLiteral("SELECT A.APPLICATION_NAME, A.USENAME, A.PID, A.CLIENT_ADDR, A.BACKEND_START "
                               "FROM pg_locks L JOIN pg_stat_activity A ON A.PID = L.PID "
                               "WHERE L.LOCKTYPE = 'advisory' AND L.GRANTED "
                               "AND L.DATABASE = (SELECT OID FROM pg_database WHERE DATNAME = current_database()) "
                               "AND CAST(L.CLASSID AS BIGINT) = ? AND CAST(L.OBJID AS BIGINT) = ? "
                               "AND L.OBJSUBID = 2"),
                {kLockNamespace, keyOf(kind)})
        || !q.next())
        return {};
    QString who = q.text(0).isEmpty() ? QStringLiteral("a session") : q.text(0);
    who += QStringLiteral(", database user %1, server process %2").arg(q.text(1), q.text(2));
    if (!q.text(3).isEmpty())
        who += QStringLiteral(" from ") + q.text(3);
    q.finish();
    return who;
}

QString notPlainFileText(const QString& path)
{
    return QStringLiteral("The lock file %1 is not a plain file (a symbolic link, a folder or a device may have been "
                          "put in its place), so it was not used.  Remove it and try again.")
        .arg(path);
}

QString foreignContentText(const QString& path)
{
    return QStringLiteral("The lock file %1 holds something other than the description of a lock's holder (another "
                          "file may have been put in its place), so it was not used.  Remove it and try again.")
        .arg(path);
}

// Whether the open file is a plain file whose one name is the lock file's
// path: not another file reached through a hard link, not one put in its
// place since it was opened.
bool isLockFileItself(int fd, const QByteArray& path)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0 && S_ISREG(named.st_mode)
        && named.st_nlink == 1 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

LockFileOpenedHook& lockFileOpenedHook()
{
    static LockFileOpenedHook hook;
    return hook;
}

// What a lock file holds: nothing, or one holder's description (see
// thisProcess()). Empty for anything else, or when it cannot be read.
std::optional<QString> lockFileDescription(int fd)
{
    static const QRegularExpression described(
        QStringLiteral("^[^\\n]* \\(process \\d+\\) on [^\\n]*, user [^\\n]*$"));
    char bytes[1024];
    const ssize_t size = ::pread(fd, bytes, sizeof bytes, 0);
    if (size < 0 || size == ssize_t(sizeof bytes))
        return std::nullopt;
    const QString text = QString::fromUtf8(bytes, qsizetype(size)).trimmed();
    if (!text.isEmpty() && !described.match(text).hasMatch())
        return std::nullopt;
    return text;
}

} // namespace

FileLock::FileLock(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // The lock file lies in a folder others may write to: a symbolic link or
    // anything but a plain file planted under its name is refused, never
    // followed, and nothing is truncated before the lock is ours. Close-on-
    // exec: the programs this process starts (the loader, EDS tools) must not
    // keep the lock alive after it ends. Non-blocking: opening a FIFO would
    // otherwise wait for a writer.
    constexpr int kFlags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    int fd = ::open(native.constData(), O_RDWR | O_CREAT | kFlags, 0666);
    // Another account's lock file: flock() needs no write access, only the
    // description is then left unwritten.
    if (fd < 0 && errno == EACCES)
        fd = ::open(native.constData(), O_RDONLY | kFlags);
    if (fd < 0) {
        const int error = errno;
        m_error = error == ELOOP || error == EISDIR || error == ENXIO
                      ? notPlainFileText(path)
                      : QStringLiteral("The lock file %1 cannot be opened: %2")
                            .arg(path, QString::fromLocal8Bit(std::strerror(error)));
        return;
    }
    // A hard link is a plain file too, but another name of some other file.
    if (!isLockFileItself(fd, native)) {
        ::close(fd);
        m_error = notPlainFileText(path);
        return;
    }
    if (lockFileOpenedHook())
        lockFileOpenedHook()(path);
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    // Between the check above and the lock, a hard link to another file can
    // be made under the name and removed again, or another file put under
    // the name (renamed over it, or the name removed and made again), whose
    // takers would never meet this lock: the name must still lead to the very
    // file, with no other name, now that it is locked.
    if (!isLockFileItself(fd, native)) {
        ::close(fd);
        m_error = notPlainFileText(path);
        return;
    }
    // That is not enough: while a name is being removed, it still leads to
    // its file after the file's count of names has dropped. What a lock file
    // holds is a holder's description or nothing; a file with anything else
    // is neither emptied nor quoted.
    const std::optional<QString> description = lockFileDescription(fd);
    if (!locked) {
        if (description && describesLiveHolder(*description))
            m_holder = *description;
        ::close(fd);
        return;
    }
    if (!description) {
        ::close(fd);
        m_error = foreignContentText(path);
        return;
    }
    const QByteArray who =
        (thisProcess() + QStringLiteral(", since ")
         + QDateTime::currentDateTime().toString(QStringLiteral("M/d/yyyy h:mm:ss AP")))
            .toUtf8();
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, who.constData(), size_t(who.size()), 0) < 0) {
        // The lock holds all the same; only the description is missing.
    }
    m_fd = fd;
}

FileLock::~FileLock()
{
    if (m_fd < 0)
        return;
    if (::ftruncate(m_fd, 0) != 0) {
        // Releasing matters, not the old description.
    }
    ::close(m_fd);
}

LockFileOpenedHook setLockFileOpenedHook(LockFileOpenedHook hook)
{
    LockFileOpenedHook previous = std::move(lockFileOpenedHook());
    lockFileOpenedHook() = std::move(hook);
    return previous;
}

QString lockRefusal(const QString& text, const QString& holder)
{
    return holder.isEmpty() ? text : text + QStringLiteral("  Held by ") + holder + QLatin1Char('.');
}

DatabaseLock::DatabaseLock(Database& db, DatabaseLockKind kind) : m_db(db), m_kind(kind)
{
    // A closed connection guards nothing: the caller's own statements fail
    // and say so.
    if (!db.isOpen()) {
        m_held = true;
        return;
    }
    if (db.engine() == Engine::SQLite) {
        const QString file = db.handle().databaseName();
        if (file.isEmpty() || file == QLatin1String(":memory:")) {
            m_held = true;
            return;
        }
        // Named after the file itself, not the path typed: sessions that reach
        // it through a symbolic link or another folder name share the lock.
        const QString canonical = QFileInfo(file).canonicalFilePath();
        m_file = std::make_unique<FileLock>((canonical.isEmpty() ? file : canonical) + fileSuffixOf(kind));
        m_held = m_file->isHeld();
        if (!m_held)
            m_refusal = m_file->error().isEmpty() ? lockRefusal(textOf(kind), m_file->holder()) : m_file->error();
        return;
    }
    const QPair<const Database*, int> key(&db, keyOf(kind));
    if (!heldOnConnections().contains(key)) {
        Query q(db);
        if (!q.exec(QStringLiteral("SELECT pg_try_advisory_lock(CAST(? AS INTEGER), CAST(? AS INTEGER))"),
                    {kLockNamespace, keyOf(kind)})
            || !q.next()) {
            m_refusal = db.lastError().text;
            return;
        }
        m_held = q.value(0).toBool();
    }
    if (!m_held) {
        m_refusal = lockRefusal(textOf(kind), postgresHolder(db, kind));
        return;
    }
    heldOnConnections().insert(key);
    // Names this session in the server's lists, for a refused session to read.
    m_db.exec(QStringLiteral("SELECT set_config('application_name', ?, false)"), {thisProcess().left(63)});
}

DatabaseLock::~DatabaseLock()
{
    if (!m_held || m_db.engine() != Engine::PostgreSQL || m_file)
        return;
    const QPair<const Database*, int> key(&m_db, keyOf(m_kind));
    if (!heldOnConnections().remove(key))
        return;
    // A connection that was lost took the lock with it: nothing is sent over
    // it. Straight on the handle: the release must run whatever state the
    // caller's transaction bookkeeping is in.
    if (m_db.isOpen() && m_db.beforeDriverStatement()) {
        QSqlQuery q(m_db.handle());
        m_db.runStatement(q, QStringLiteral("SELECT pg_advisory_unlock(CAST(? AS INTEGER), CAST(? AS INTEGER))"),
                          {kLockNamespace, keyOf(m_kind)});
    }
}

std::unique_ptr<DatabaseLock> takeDatabaseLock(Database& db, DatabaseLockKind kind, Dialogs& dialogs,
                                               const QString& title)
{
    auto lock = std::make_unique<DatabaseLock>(db, kind);
    if (lock->isHeld())
        return lock;
    dialogs.info(lock->refusal(), title);
    return nullptr;
}

} // namespace vestra
