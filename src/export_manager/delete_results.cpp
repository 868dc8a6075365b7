#include "export_manager/delete_results.h"

#include "export_manager/result_tree.h"
#include "foundation/app_context.h"
#include "foundation/db_oracle.h"
#include "platform/event_yield.h"
#include "platform/job_guard.h"

namespace vestra {

namespace {

// Deletes the runs' archived results, one transaction per run, adding the
// rows that went to `deleted`; stops at the first failure, with its text.
QString deleteRuns(Database& db, const QList<TickedNode>& runs, int& deleted)
{
    for (const TickedNode& run : runs) {
        int runRows = 0;
        const auto remove = [&](const QString& sql) {
            if (!db.exec(sql, {run.runId}))
                return false;
            runRows += db.rowsAffected();
            return true;
        };
        Transaction tx(db);
        const bool ok = tx.isOpen() && remove(QStringLiteral("DELETE FROM ANALYSIS_RESULTS_ARCHIVE WHERE RUN_ID=?"))
            && remove(QStringLiteral("DELETE FROM PARAMETER_TYPE_RESULTS_ARCHIVE WHERE RUN_ID=?")) && tx.commit();
        if (!ok)
            return db.lastError().text;
        deleted += runRows;
        yieldEvents();
    }
    return {};
}

} // namespace

void DeleteTickedResults(AppContext& ctx, QTreeWidget& tree)
{
    const QString title = QStringLiteral("Delete Results");
    if (!requireConnection(ctx, title))
        return;
    Database& db = ctx.db();
    const auto runs = tickedRuns(db, tree);
    if (!runs)
        return ctx.dialogs.info(db.lastError().text, title);
    if (runs->isEmpty())
        return ctx.dialogs.info(kNothingDeletedText, title);
    if (!ctx.dialogs.askYesNo(QStringLiteral("Delete the archived results of %1 ticked run(s)?").arg(runs->size()),
                              title))
        return;
    int deleted = 0;
    QString failure;
    {
        // Not during this program's own execution or export, whose guard on
        // the connection is asked first, nor while an execution elsewhere
        // archives runs of the same batches.
        const auto job = takeJob(db, QStringLiteral("A deletion of archived results"), DatabaseLockKind::Execution,
                                 ctx.dialogs, title);
        if (!job)
            return;
        failure = deleteRuns(db, *runs, deleted);
    }
    // Both trees as after an execution: the runs whose results went lose their
    // marks and leave this tree, and their batches can be executed again.
    if (deleted > 0 && ctx.refreshBatchTrees)
        ctx.refreshBatchTrees();
    if (!failure.isEmpty())
        return ctx.dialogs.info(failure, title);
    if (deleted == 0)
        return ctx.dialogs.info(kNothingDeletedText, title);
    ctx.dialogs.plain(QStringLiteral("results deleted successfully"));
}

} // namespace vestra
