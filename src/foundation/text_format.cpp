#include "foundation/text_format.h"

#include "platform/database.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>

namespace vestra {

QString asSentence(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    const QString body = text.left(end);
    // An empty or all-blank text stays empty instead of becoming ".".
    if (body.isEmpty() || body.endsWith(QLatin1Char('.')) || body.endsWith(QLatin1Char('!'))
        || body.endsWith(QLatin1Char('?')))
        return body;
    return body + QLatin1Char('.');
}

bool isNumeric(const QString& text)
{
    return toNumber(text).has_value();
}

namespace {

// Whether an ASCII text has the form [+-]?(d+.?d*|.d+)([eE][+-]?d+)?; nullopt
// for a text with other characters, which the pattern decides.
std::optional<bool> asciiNumberForm(const QString& t)
{
    const QChar* c = t.constData();
    const QChar* const end = c + t.size();
    for (const QChar* p = c; p != end; ++p)
        if (p->unicode() >= 0x80)
            return std::nullopt;
    // Advances the shared cursor c past a run of ASCII digits and tells whether it consumed any.
    const auto digits = [&] {
        const QChar* from = c;
        while (c != end && c->unicode() >= '0' && c->unicode() <= '9')
            ++c;
        return c != from;
    };
    if (c != end && (*c == u'+' || *c == u'-'))
        ++c;
    const bool whole = digits();
    const bool point = c != end && *c == u'.';
    if (point)
        ++c;
    // After leading digits, fraction digits are optional, so "5." passes. Without leading digits,
    // a point and at least one digit are required, so ".5" passes while "." and "" fail.
    if (!(whole ? (digits(), true) : point && digits()))
        return false;
    if (c != end && (*c == u'e' || *c == u'E')) {
        ++c;
        if (c != end && (*c == u'+' || *c == u'-'))
            ++c;
        if (!digits())
            return false;
    }
    return c == end;
}

} // namespace

std::optional<double> toNumber(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString t = text.trimmed();
    const std::optional<bool> form = asciiNumberForm(t);
    if (form ? !*form : !re.match(t).hasMatch())
        return std::nullopt;
    if (form && t.size() < 64) {
        // The conversion itself, without the locale machinery; both round
        // correctly, so they agree wherever this one reads a normal number.
        char ascii[64];
        int length = 0;
        // Only a leading plus is skipped, because std::from_chars does not accept one; a plus in
        // the exponent is copied.
        for (QChar c : t)
            if (length || c != u'+')
                ascii[length++] = char(c.unicode());
        double v = 0;
        const auto [end, ec] = std::from_chars(ascii, ascii + length, v);
        if (ec == std::errc() && end == ascii + length && std::fpclassify(v) == FP_NORMAL)
            return v;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    // An overflowing text such as 1e999 gives an empty result rather than infinity.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

double roundHalfEven(double value, int places)
{
    // Only a scaled value that is exactly halfway goes to the even neighbour;
    // one a hair above or below a half rounds the ordinary way.
    if (!std::isfinite(value))
        return value;
    // Negative places divide. With places = -2, 1250 becomes 12.5, which rounds to 12 and scales
    // back to 1200.
    const double scale = std::pow(10.0, std::abs(places));
    const double scaled = places >= 0 ? value * scale : value / scale;
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 4503599627370496.0) // 2^52: already whole
        return value;
    double whole = std::floor(scaled);
    const double fraction = scaled - whole; // exact below 2^52
    // With places 0, 2.5 gives 2 and 3.5 gives 4. For -2.5, floor is -3 and the fraction is 0.5;
    // since -3 is odd, the result is -2.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0))
        whole += 1;
    return places >= 0 ? whole / scale : whole * scale;
}

std::optional<qint16> toInt16(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double r = roundHalfEven(value);
    // The range is checked after rounding: 32767.4 gives 32767, but 32767.5 rounds to 32768 and is
    // rejected.
    if (r < -32768.0 || r > 32767.0)
        return std::nullopt;
    return static_cast<qint16>(r);
}

std::optional<qint16> toInt16(const QString& text)
{
    const auto n = toNumber(text);
    return n ? toInt16(*n) : std::nullopt;
}

QString doubleText(double value)
{
    // Also catches -0.0, which compares equal to 0.
    if (value == 0.0)
        return QStringLiteral("0");
    return QString::number(value, 'g', 15);
}

QString formatDate(const QDateTime& dateTime, DateMask mask)
{
    // Times are wall-clock readings without a zone: format the date and time
    // fields as they stand, also for a reading that falls in a daylight-saving
    // gap of the machine's zone (which Qt calls an invalid local time).
    if (!dateTime.date().isValid() || !dateTime.time().isValid())
        return {};
    const QDateTime value = wallClockTime(dateTime);
    switch (mask) {
    case DateMask::DateTimeAmPm: return value.toString(QStringLiteral("MM/dd/yyyy hh:mm ap"));
    case DateMask::DateTime24: return value.toString(QStringLiteral("MM/dd/yyyy HH:mm"));
    case DateMask::DateTimeSecondsAmPm: return value.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss ap"));
    case DateMask::DateOnly: return value.toString(QStringLiteral("MM/dd/yyyy"));
    }
    return {};
}

namespace {

// The fields of a month-first text as read, before any range check; hour is 12-hour when ampm is
// set.
struct Parts {
    int month, day, year;
    bool hasTime = false;
    int hour = 0, minute = 0, second = 0;
    bool hasSeconds = false;
    QString ampm;
};

std::optional<Parts> split(const QString& text)
{
    // Month and day take one or two digits and the year four. The time is optional, seconds within
    // it are optional, and am/pm may follow in any case; blanks around the text are allowed.
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*([AaPp][Mm])?)?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    Parts p{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), false, 0, 0, 0, false, {}};
    if (m.capturedLength(4) > 0) {
        p.hasTime = true;
        p.hour = m.captured(4).toInt();
        p.minute = m.captured(5).toInt();
        p.hasSeconds = m.capturedLength(6) > 0;
        p.second = p.hasSeconds ? m.captured(6).toInt() : 0;
        p.ampm = m.captured(7).toLower();
    }
    return p;
}

std::optional<QDateTime> build(const Parts& p)
{
    int hour = p.hour;
    if (!p.ampm.isEmpty()) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // 12 am maps to 0 and 12 pm to 12; for example, 02 pm gives 2 + 12 = 14.
        hour = hour % 12 + (p.ampm == QLatin1String("pm") ? 12 : 0);
    }
    const QDate date(p.year, p.month, p.day);
    const QTime time(hour, p.minute, p.second);
    // QDate and QTime treat impossible fields, such as 02/30 or minute 60, as invalid, which ends
    // the parse.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return wallClockTime(date, time);
}

} // namespace

std::optional<QDateTime> parseDate(const QString& text, DateMask mask)
{
    const auto p = split(text);
    if (!p)
        return std::nullopt;
    switch (mask) {
    case DateMask::DateOnly:
        if (p->hasTime)
            return std::nullopt;
        break;
    case DateMask::DateTimeAmPm:
        if (!p->hasTime || p->hasSeconds || p->ampm.isEmpty())
            return std::nullopt;
        break;
    case DateMask::DateTimeSecondsAmPm:
        if (!p->hasTime || !p->hasSeconds || p->ampm.isEmpty())
            return std::nullopt;
        break;
    case DateMask::DateTime24:
        if (!p->hasTime || p->hasSeconds || !p->ampm.isEmpty())
            return std::nullopt;
        break;
    }
    return build(*p);
}

std::optional<QDateTime> parseMonthFirst(const QString& text)
{
    // Without the mask checks, any shape that split() accepts is built, including a 24-hour time
    // with seconds.
    const auto p = split(text);
    return p ? build(*p) : std::nullopt;
}

} // namespace vestra
