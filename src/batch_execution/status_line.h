#pragma once

#include "platform/dialogs.h"

#include <QString>

namespace vestra {

struct AppContext;

// Writes the status line. Kind "CLEAR" empties it and releases a held text;
// "BAD" shows the text in red and holds it until the next "CLEAR"; any other
// kind shows the text in green unless a red text is held (then it is dropped).
// Kinds compare without regard to case. The line shows the first line of a
// text of several; the held text is the whole text.
void ShowSystemMessage(AppContext& ctx, const QString& text, const QString& kind);

// A failure that ends a run, told in a box titled `title`. While a batch
// executes it also goes red on the status line (statusText, else the box's
// text), unless the step under way has shown its cause there already: the
// runner writes the red text of the step that ended the run to the batch log.
// Outside an execution only the box shows.
void ShowRunFailureBox(AppContext& ctx, const QString& boxText, const QString& title,
                       const QString& statusText = {}, Icon icon = Icon::Information);

// Whether a box of ShowRunFailureBox put the red text that the status line
// holds there after it had been given `badTexts` red texts (statusBadTexts):
// a caller's own text for the failure then leaves that cause standing.
bool StatusHoldsFailureBoxSince(const AppContext& ctx, quint64 badTexts);

// A failure's text with its cause after two blanks; the text alone when the
// cause is empty.
QString TextWithCause(const QString& text, const QString& cause);

} // namespace vestra
