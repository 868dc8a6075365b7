#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace vestra {

// ---- texts -----------------------------------------------------------------

// A text ended as a sentence, so that a text joined after it starts a new one:
// blanks and line breaks at its end dropped, a full stop added unless it ends
// in one (or in "!" or "?"). "No space left on device" -> "No space left on
// device.".
QString asSentence(const QString& text);

// ---- numbers ---------------------------------------------------------------

// Whether a text reads as a number: blanks around it, an optional sign,
// digits with at most one decimal point, an optional exponent. The decimal sign
// is the point, whatever the machine's locale.
bool isNumeric(const QString& text);
std::optional<double> toNumber(const QString& text);

// Rounds to the given number of decimal places (negative: tens, hundreds...);
// a value whose scaled form is exactly halfway goes to the even neighbour.
double roundHalfEven(double value, int places = 0);

// A whole number in the 16-bit range, rounded half to even; empty when out of
// range (the caller reports kOverflowText).
std::optional<qint16> toInt16(double value);
std::optional<qint16> toInt16(const QString& text);
inline const QString kOverflowText = QStringLiteral("Overflow");

// A number as text: at most 15 significant digits, no trailing zeros
// (0.1 -> "0.1", 1.0 -> "1", 1000 -> "1000").
QString doubleText(double value);

// ---- dates -------------------------------------------------------------------

// The month-first masks that cross the database boundary and the files.
enum class DateMask {
    DateTimeAmPm,        // 'mm/dd/yyyy hh:mi am'     03/07/2010 02:30 pm
    DateTime24,          // 'mm/dd/yyyy hh24:mi'      03/07/2010 14:30
    DateTimeSecondsAmPm, // 'mm/dd/yyyy hh:mi:ss am'  03/07/2010 02:30:00 pm
    DateOnly,            // 'mm/dd/yyyy'              03/07/2010
};

QString formatDate(const QDateTime& value, DateMask mask);

// Reads a text in the given mask; one-digit month, day and hour are accepted,
// and AM/PM in any case. Empty when the text does not fit the mask. The time
// comes back as a wallClockTime() (platform/database.h).
std::optional<QDateTime> parseDate(const QString& text, DateMask mask);

// Reads a month-first date with or without a time of day (any of the masks
// above, hours 12-hour with am/pm or 24-hour without). Empty when not a date.
std::optional<QDateTime> parseMonthFirst(const QString& text);

} // namespace vestra
