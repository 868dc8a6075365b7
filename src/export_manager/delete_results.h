#pragma once

#include <QString>

class QTreeWidget;

namespace vestra {

inline const QString kNothingDeletedText =
    QStringLiteral("No results were deleted: no ticked run has archived results.");

struct AppContext;

// "De&lete Results": after the user's Yes, deletes the archived results (both
// archive tables) of every ticked run, one transaction per run. A failure
// shows its text titled "Delete Results" and stops; the runs done before stay
// deleted. When no row was deleted it says so instead of reporting success.
// Refused while a job of this program holds the connection or another session
// holds the database's execution lock. When rows went, both batch trees are
// rebuilt through ctx.refreshBatchTrees.
void DeleteTickedResults(AppContext& ctx, QTreeWidget& tree);

} // namespace vestra
