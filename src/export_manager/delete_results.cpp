#include "export_manager/delete_results.h"

#include "export_manager/result_tree.h"
#include "foundation/app_context.h"
#include "foundation/db_oracle.h"
#include "platform/database_lock.h"
#include "platform/event_yield.h"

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
    // Not while an execution elsewhere archives runs of the same batches.
    std::unique_ptr<DatabaseLock> lock;
    if (!runs->isEmpty() && !(lock = takeDatabaseLock(db, DatabaseLockKind::Execution, ctx.dialogs, title)))
        return;
    for (const TickedNode& run : *runs) {
        Transaction tx(db);
        const bool ok = tx.isOpen()
            && db.exec(QStringLiteral("DELETE FROM ANALYSIS_RESULTS_ARCHIVE WHERE RUN_ID=?"), {run.runId})
            && db.exec(QStringLiteral("DELETE FROM PARAMETER_TYPE_RESULTS_ARCHIVE WHERE RUN_ID=?"), {run.runId})
            && tx.commit();
        if (!ok)
            return ctx.dialogs.info(db.lastError().text, title);
        yieldEvents();
    }
    ctx.dialogs.plain(QStringLiteral("results deleted successfully"));
}

} // namespace vestra
