#pragma once

#include "batch_manager/batch_entries.h"

#include <QStringList>

namespace vestra {

class Dialogs;

// The checks a Batch Manager field makes when the user leaves it. A check
// shows its own box and may empty boxes in the entries; Passed means the run
// count is to be recomputed, Stopped that it keeps its text.
enum class FieldCheck { Passed, Stopped };

// Leaving the Batch ID box after it was upper-cased and the run count
// recomputed: a blank inside the trimmed text is refused and the box emptied.
// Returns whether it was refused.
bool RefuseBlankInBatchID(Dialogs& dialogs, QString& batchId);

// Start or end date: the prompt (in any letter case) or a date passes;
// anything else shows `message` titled "Invalid Date".
FieldCheck CheckBatchDate(Dialogs& dialogs, const QString& text, const QString& message);

// Event start `index` (0..2): blank passes; then no other event start may hold
// the same text (unless it is the prompt) and the text must be a date.
FieldCheck CheckEventStart(Dialogs& dialogs, const BatchEntries& e, int index);

// Event profile `index` (0..4): blank passes; a text equal to another profile
// or naming no entry of `list` is refused and emptied. Texts compare without
// regard to case; the typed case stays.
FieldCheck CheckEventProfile(Dialogs& dialogs, BatchEntries& e, int index, const QStringList& list);

// Contaminant row `row` (0..9): leaving the concentration box, and leaving the
// contaminant combo (`list` is the combo's list).
FieldCheck CheckConcentration(Dialogs& dialogs, BatchEntries& e, int row);
FieldCheck CheckContaminant(Dialogs& dialogs, BatchEntries& e, int row, const QStringList& list);

} // namespace vestra
