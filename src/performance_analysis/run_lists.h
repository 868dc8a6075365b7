#pragma once

#include <QString>
#include <QStringList>

namespace vestra {

class Database;
class Dialogs;

// The runs of a list that have archived results, in run id order (compared as
// text), into ids; returns their number. No such run: 0 and ids untouched.
// A failing query shows its text titled "GetBaselineRunIDs()" and gives 0.
qint16 GetBaselineRunIDs(Database& db, Dialogs& dialogs, const QStringList& runList, QStringList& ids);
// The same for the event runs: an empty list gives 0 at once; sets the
// hourglass pointer; its failure box is titled "GetRunIDs()".
qint16 GetRunIDs(Database& db, Dialogs& dialogs, const QStringList& runList, QStringList& ids);

// The baseline run (the smallest run id) of an event run's batch, when it has
// archived results; else an empty text. A failing query shows its text titled
// "GetBaselineID()" and gives the id found last.
QString GetBaselineID(Database& db, Dialogs& dialogs, const QString& runId);

} // namespace vestra
