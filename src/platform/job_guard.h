#pragma once

// A job that owns its connection. An execution, an import or a posting lets
// window events run in the middle of its work (yieldEvents), also inside its
// own transactions. While a job holds the guard of a connection:
// - a second job on that connection is refused with jobRunningText();
// - a statement or a transaction that those window events begin while the
//   job's transaction is open is refused with jobBusyText(): it would be taken
//   into the job's transaction and lost with it, or its failure would end the
//   job's. At other moments it runs on its own and stays;
// - whatever would close or replace the connection asks
//   Database::runningJob() first and refuses with a box naming the job.
// The job's own code (the same yield depth as its entry) is not affected.

#include "platform/database_lock.h"

#include <QString>
#include <memory>
#include <optional>

namespace vestra {

class Database;
class Dialogs;

// `job` names the job as the start of a sentence: "A batch execution".
QString jobRunningText(const QString& job);
QString jobBusyText(const QString& job);

// Taken on construction, released on destruction.
class JobGuard {
public:
    JobGuard(Database& db, const QString& job);
    ~JobGuard();
    JobGuard(const JobGuard&) = delete;
    JobGuard& operator=(const JobGuard&) = delete;

    bool isHeld() const { return m_held; }
    // When refused: jobRunningText() of the job that holds the connection.
    QString refusal() const { return m_refusal; }

private:
    Database& m_db;
    bool m_held = false;
    // False when the job's own code took it again, inside the outer guard.
    bool m_owner = false;
    QString m_refusal;
};

// Takes the guard for the caller's scope; when refused, shows the refusal in an
// information box titled `title` and returns nothing.
std::unique_ptr<JobGuard> takeJobGuard(Database& db, const QString& job, Dialogs& dialogs, const QString& title);

// What a job holds while it runs: the guard of its connection, then the lock
// of its kind on the database (released in the reverse order).
struct HeldJob {
    std::unique_ptr<JobGuard> guard;
    std::unique_ptr<DatabaseLock> lock;
};

// Takes both for the caller's scope; when either is refused, shows the refusal
// in an information box titled `title` and returns nothing.
std::optional<HeldJob> takeJob(Database& db, const QString& job, DatabaseLockKind kind, Dialogs& dialogs,
                               const QString& title);
// The same without a box: when refused, `refusal` says why.
std::optional<HeldJob> takeJob(Database& db, const QString& job, DatabaseLockKind kind, QString& refusal);

} // namespace vestra
