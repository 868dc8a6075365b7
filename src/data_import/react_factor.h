#pragma once

#include <QString>

namespace vestra {

class Dialogs;

// Whether a reaction factor has an accepted form: a number, or products of
// numbers and X joined by "+" and "-" (x counts as X). Refuses with the box
// "Invalid react factor." titled "verify react factor". Parentheses are the
// caller's business.
bool VerifyReactFactor(Dialogs& dialogs, const QString& factor);

// Whether every X (either case) stands right after a "*".
bool CheckXMultipliers(const QString& text);

// The text without any occurrence of the one character given (either case).
QString RemoveAllOf(const QString& text, const QString& character);

// The text without the character at a 1-based position; the text as it is
// when the position lies outside it.
QString RemoveCharAt(const QString& text, int position);

} // namespace vestra
