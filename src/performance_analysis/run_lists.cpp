/*
 * Narrows lists of run ids to the runs that have rows in ANALYSIS_RESULTS_ARCHIVE, and finds the
 * archived baseline run of an event run's batch. GetBaselineRunIDs and GetRunIDs share fillRunIds,
 * which asks archivedRuns for the distinct archived ids. It shows a failing query, or more than
 * 32767 runs, in an info box under the caller's title, and overwrites the caller's list only on
 * success. GetBaselineID chains three queries on one Query, finishing each before the next: run to
 * batch, batch to its smallest run, that run to its archived id.
 */
#include "performance_analysis/run_lists.h"

#include "platform/database.h"
#include "platform/dialect.h"
#include "platform/dialogs.h"
#include "platform/mouse_pointer.h"

#include <algorithm>

namespace vestra {

namespace {

// The distinct runs of the list that have archived results, in run id order;
// empty on failure. One indexed look-up per run: a DISTINCT over the archive
// would read every archived row of every run.
std::optional<QStringList> archivedRuns(Database& db, const QStringList& runList)
{
    QStringList found;
    Query q(db);
    for (const QString& id : runList) {
        // An id already found costs no second look-up; a repeated id without archived rows is
        // looked up again and still adds nothing.
        if (found.contains(id))
            continue;
        if (!q.exec(QStringLiteral("SELECT RUN_ID FROM ANALYSIS_RESULTS_ARCHIVE WHERE RUN_ID=? LIMIT 1"), {id}))
            return std::nullopt;
        // No row means either no archived results or a read that broke off; failed() tells them
        // apart, so a broken read gives nullopt rather than a shorter list.
        if (q.next())
            found << q.text(0);
        else if (q.failed())
            return std::nullopt;
        q.finish();
    }
    // The database compares text by its bytes; so does this for the ids' ASCII.
    std::sort(found.begin(), found.end(), [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    return found;
}

qint16 fillRunIds(Database& db, Dialogs& dialogs, const QStringList& runList, QStringList& ids,
                  const QString& failureTitle)
{
    const auto found = archivedRuns(db, runList);
    if (!found) {
        dialogs.info(db.lastError().text, failureTitle);
        return 0;
    }
    if (found->isEmpty())
        return 0;
    // The count goes back as a qint16, so 32768 runs or more would not fit.
    if (found->size() > 32767) {
        dialogs.info(QStringLiteral("Overflow"), failureTitle);
        return 0;
    }
    // ids changes only here; every earlier return leaves the caller's list as it was.
    ids = *found;
    return qint16(ids.size());
}

} // namespace

qint16 GetBaselineRunIDs(Database& db, Dialogs& dialogs, const QStringList& runList, QStringList& ids)
{
    if (runList.isEmpty()) // "IN ()" is no statement
        return 0;
    return fillRunIds(db, dialogs, runList, ids, QStringLiteral("GetBaselineRunIDs()"));
}

qint16 GetRunIDs(Database& db, Dialogs& dialogs, const QStringList& runList, QStringList& ids)
{
    if (runList.isEmpty())
        return 0;
    SetMousePointer(MousePointer::Hourglass);
    return fillRunIds(db, dialogs, runList, ids, QStringLiteral("GetRunIDs()"));
}

QString GetBaselineID(Database& db, Dialogs& dialogs, const QString& runId)
{
    const QString title = QStringLiteral("GetBaselineID()");
    Query q(db);
    if (!q.exec(QStringLiteral("SELECT BATCH_ID FROM ANALYSIS_RUNS WHERE RUN_ID=?"), {runId})) {
        dialogs.info(db.lastError().text, title);
        return {};
    }
    if (!q.next()) {
        if (q.failed())
            dialogs.info(db.lastError().text, title);
        return {};
    }
    const QString batchId = q.text(0);
    q.finish();
    if (!q.exec(QStringLiteral("SELECT MIN(%1) AS BATCH_RUN FROM ANALYSIS_RUNS WHERE BATCH_ID=?")
                    .arg(leadingNumberSql(db.engine(), QStringLiteral("RUN_ID"))),
                {batchId})) {
        dialogs.info(db.lastError().text, title);
        return {};
    }
    if (!q.next()) {
        if (q.failed())
            dialogs.info(db.lastError().text, title);
        return {};
    }
    const QString batchRun = q.text(0);
    q.finish();
    // Once the batch run is known, a failing query here returns it anyway, while a run without
    // archived rows gives empty text.
    if (!q.exec(QStringLiteral("SELECT DISTINCT RUN_ID FROM ANALYSIS_RESULTS_ARCHIVE WHERE RUN_ID=?"), {batchRun})) {
        dialogs.info(db.lastError().text, title);
        return batchRun;
    }
    if (q.next())
        return q.text(0);
    if (q.failed()) {
        dialogs.info(db.lastError().text, title);
        return batchRun;
    }
    return {};
}

} // namespace vestra
