#pragma once

#include <QStringList>
#include <functional>

namespace vestra {

class Database;

// Empties the tables (the program's own names), in the order given, without holding the database for
// long: the rows go a part at a time, each part in a short transaction of its
// own, so that another session's write waits for one part at most and the
// caller can let window events run between the parts (`betweenParts` runs
// after every part that leaves rows behind). Parts are sized to take a few
// hundredths of a second whatever the machine. On PostgreSQL a table that no
// other session is reading is emptied at once with TRUNCATE; one that another
// session is reading (TRUNCATE would wait for it) goes in parts.
// It runs to the end whatever happens in betweenParts. False on failure, with
// db.lastError() set; the rows not yet removed then stay. Inside an open
// transaction the tables are emptied in it, in one statement each.
bool emptyTablesInParts(Database& db, const QStringList& tables, const std::function<void()>& betweenParts);

} // namespace vestra
