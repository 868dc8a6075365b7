#pragma once

// Guards for the tables that several sessions on one database share: the
// staging tables of the baseline import, and the live sample and result tables
// (with the queue's messages to the program) of an execution. One lock per
// job kind and database, across processes and machines; it never outlives its
// holder:
// - PostgreSQL: a session-level advisory lock with fixed keys, which the
//   server releases when the session ends (a killed program's connection
//   included);
//   A client that vanished (a dropped network, a machine without power) is
//   found dead by the session's TCP keepalives within about two minutes;
// - SQLite: an exclusive flock() on a file beside the database file
//   ("<database>-execution.lock", "<database>-import.lock", after the file's
//   own path with symbolic links resolved), which the kernel releases when the
//   process ends. The file stays; only the lock on it counts.
// A lock is taken at once or refused; nobody waits.

#include <QString>
#include <functional>
#include <memory>

namespace vestra {

class Database;
class Dialogs;

enum class DatabaseLockKind { BaselineImport, Execution };

inline const QString kImportRunningText =
    QStringLiteral("Another baseline import into this database is running.  Try again when it has finished.");
inline const QString kExecutionRunningText =
    QStringLiteral("Another execution on this database is running.  Try again when it has finished.");
inline const QString kLoaderFilesBusyText =
    QStringLiteral("Another baseline import from this program folder is running.  Try again when it has finished.");

// An exclusive lock on a file, held by this object: flock() on a file that is
// created when missing. A second FileLock on the same file is refused, in this
// process as in any other. The holder's description is written into the file
// so that a refused caller can say who holds it.
class FileLock {
public:
    explicit FileLock(const QString& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool isHeld() const { return m_fd >= 0; }
    // When refused by another holder: who it is (program, process, computer,
    // user, since when); empty when it has not written that (yet), or when
    // what the file says names a process of this computer that has ended.
    QString holder() const { return m_holder; }
    // When the file could not be opened at all, or was refused because a
    // symbolic link or anything but a plain file stands under its name: why.
    QString error() const { return m_error; }

private:
    int m_fd = -1;
    QString m_holder;
    QString m_error;
};

// Test seam: runs in every take of a FileLock between opening the lock file
// and locking it, the moment at which another process may put another file
// under its name. Returns the previous hook; an empty one runs nothing.
using LockFileOpenedHook = std::function<void(const QString& path)>;
LockFileOpenedHook setLockFileOpenedHook(LockFileOpenedHook hook);

// Taken on construction, released on destruction (or with the holder).
class DatabaseLock {
public:
    DatabaseLock(Database& db, DatabaseLockKind kind);
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

    bool isHeld() const { return m_held; }
    // When refused: the kind's text (kImportRunningText, kExecutionRunningText)
    // followed by who holds the lock.
    QString refusal() const { return m_refusal; }

private:
    Database& m_db;
    DatabaseLockKind m_kind;
    bool m_held = false;
    QString m_refusal;
    std::unique_ptr<FileLock> m_file;
};

// The refusal text of a lock held elsewhere: `text` and, when known, "  Held
// by <holder>."
QString lockRefusal(const QString& text, const QString& holder);

// Takes the lock for the caller's scope; when refused, shows the refusal in an
// information box titled `title` and returns nothing.
std::unique_ptr<DatabaseLock> takeDatabaseLock(Database& db, DatabaseLockKind kind, Dialogs& dialogs,
                                               const QString& title);

} // namespace vestra
