#include "batch_execution/batch_runner.h"

#include "foundation/app_context.h"

namespace vestra {

bool SubmitBatch(AppContext& ctx, const QString& batchId, const QString& locationId, const QString& configurationId,
                 const QDateTime& start, const QDateTime& end, qint16 pollingRate, const SubmitBatchHooks& hooks)
{
    Q_UNUSED(batchId);
    Q_UNUSED(locationId);
    Q_UNUSED(configurationId);
    Q_UNUSED(start);
    Q_UNUSED(end);
    Q_UNUSED(pollingRate);
    if (hooks.switchButtonsBack)
        hooks.switchButtonsBack();
    ctx.batchExecuting = false;
    return false;
}

} // namespace vestra
