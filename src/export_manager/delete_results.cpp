#include "export_manager/delete_results.h"

#include "export_manager/result_tree.h"
#include "foundation/app_context.h"
#include "foundation/db_oracle.h"
#include "platform/event_yield.h"
#include "platform/job_guard.h"

namespace vestra {

void DeleteTickedResults(AppContext& ctx, QTreeWidget& tree)
{
    const QString title = QStringLiteral("Delete Results");
    if (!requireConnection(ctx, title))
        return;
    Database& db = ctx.db();
    const auto runs = tickedRuns(db, tree);
    if (!runs)
        return ctx.dialogs.info(db.lastError().text, title);
    if (!runs->isEmpty()
        && !ctx.dialogs.askYesNo(
            QStringLiteral("Delete the archived results of %1 ticked run(s)?").arg(runs->size()), title))
        return;
    // Not during this program's own execution or export, whose guard on the
    // connection is asked first, nor while an execution elsewhere archives
    // runs of the same batches.
    std::optional<HeldJob> job;
    if (!runs->isEmpty()
        && !(job = takeJob(db, QStringLiteral("A deletion of archived results"), DatabaseLockKind::Execution,
                           ctx.dialogs, title)))
        return;
    int deleted = 0;
    for (const TickedNode& run : *runs) {
        const auto remove = [&](const QString& sql) {
            if (!db.exec(sql, {run.runId}))
                return false;
            deleted += db.rowsAffected();
            return true;
        };
        Transaction tx(db);
        const bool ok = tx.isOpen() && remove(QStringLiteral("DELETE FROM ANALYSIS_RESULTS_ARCHIVE WHERE RUN_ID=?"))
            && remove(QStringLiteral("DELETE FROM PARAMETER_TYPE_RESULTS_ARCHIVE WHERE RUN_ID=?")) && tx.commit();
        if (!ok)
            return ctx.dialogs.info(db.lastError().text, title);
        yieldEvents();
    }
    if (deleted == 0)
        return ctx.dialogs.info(kNothingDeletedText, title);
    ctx.dialogs.plain(QStringLiteral("results deleted successfully"));
}

} // namespace vestra
