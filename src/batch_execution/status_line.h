#pragma once

#include <QString>

namespace vestra {

struct AppContext;

// Writes the status line. Kind "CLEAR" empties it and releases a held text;
// "BAD" shows the text in red and holds it until the next "CLEAR"; any other
// kind shows the text in green unless a red text is held (then it is dropped).
// Kinds compare without regard to case. The line shows the first line of a
// text of several; the held text is the whole text.
void ShowSystemMessage(AppContext& ctx, const QString& text, const QString& kind);

} // namespace vestra
