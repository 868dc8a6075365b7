#pragma once

class QTreeWidget;

namespace vestra {

struct AppContext;

// "De&lete Results": after the user's Yes, deletes the archived results (both
// archive tables) of every ticked run, one transaction per run. A failure
// shows its text titled "Delete Results" and stops; the runs done before stay
// deleted. Refused while another session holds the database's execution lock.
// The tree keeps its nodes and ticks until its next rebuild.
void DeleteTickedResults(AppContext& ctx, QTreeWidget& tree);

} // namespace vestra
