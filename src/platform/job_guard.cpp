/*
 * Decides whether a named job may start on a database by claiming the database's single job slot
 * with a JobGuard, then, in takeJob, a DatabaseLock of the given kind. A refusal comes back as
 * text or is shown in an info box.
 */
#include "platform/job_guard.h"

#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/event_yield.h"

namespace vestra {

QString jobRunningText(const QString& job)
{
    return job + QStringLiteral(" is running.  Try again when it has finished.");
}

QString jobBusyText(const QString& job)
{
    return job + QStringLiteral(" is in the middle of writing to the database, so nothing was done.  Try again in a "
                                "moment.");
}

JobGuard::JobGuard(Database& db, const QString& job) : m_db(db)
{
    // An empty slot is claimed with the current yield depth. A second guard at the same depth
    // shares it without owning it, and one at any other depth, such as code run in the first job's
    // yields, is refused.
    if (!db.m_job) {
        db.m_job = Database::HeldJob{job, yieldDepth()};
        m_held = m_owner = true;
    } else if (yieldDepth() == db.m_job->yieldDepth) {
        m_held = true;
    } else {
        m_refusal = jobRunningText(db.m_job->name);
    }
}

JobGuard::~JobGuard()
{
    if (m_owner)
        m_db.m_job.reset();
}

std::unique_ptr<JobGuard> takeJobGuard(Database& db, const QString& job, Dialogs& dialogs, const QString& title)
{
    auto guard = std::make_unique<JobGuard>(db, job);
    if (guard->isHeld())
        return guard;
    dialogs.info(guard->refusal(), title);
    return nullptr;
}

std::optional<HeldJob> takeJob(Database& db, const QString& job, DatabaseLockKind kind, Dialogs& dialogs,
                               const QString& title)
{
    QString refusal;
    std::optional<HeldJob> held = takeJob(db, job, kind, refusal);
    if (!held)
        dialogs.info(refusal, title);
    return held;
}

std::optional<HeldJob> takeJob(Database& db, const QString& job, DatabaseLockKind kind, QString& refusal)
{
    HeldJob held{std::make_unique<JobGuard>(db, job), nullptr};
    if (!held.guard->isHeld()) {
        refusal = held.guard->refusal();
        return std::nullopt;
    }
    // Taken only after the guard holds; on failure the guard is destroyed on return, freeing a
    // slot it claimed.
    held.lock = std::make_unique<DatabaseLock>(db, kind);
    if (!held.lock->isHeld()) {
        refusal = held.lock->refusal();
        return std::nullopt;
    }
    return held;
}

} // namespace vestra
