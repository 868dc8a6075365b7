/*
 * Loads and saves the per-user settings through a SettingsStore and scrambles the password for
 * storage. LoadSettings starts from the defaults and replaces each one with the stored text when
 * that text is present and parses. SaveSettings writes every key in a fixed order, with numbers as
 * text and the password passed through PasswordScramble, which PasswordUnscramble reverses. Each
 * character is scrambled on its own into a count digit followed by letters.
 */
#include "foundation/settings.h"

#include "foundation/text_format.h"
#include "platform/mouse_pointer.h"
#include "platform/settings_store.h"

#include <QRandomGenerator>
#include <cmath>

namespace vestra {

namespace {

// Scrambler constants. For every code c in 0..255 and multiplier m in
// [kMinMultiplier, kMaxMultiplier], (kOffset - c) * m has four digits; six-digit
// numbers take at most nine digits in base kBase; kZeroChar .. kZeroChar+kBase-1
// are printable.
constexpr int kOffset = 355;
constexpr int kMinMultiplier = 10;
constexpr int kMaxMultiplier = 28;
constexpr int kBase = 7;
constexpr int kZeroChar = 'A';

// Characters above 255 are scrambled as '?', so they come back as '?'.
int singleByteCode(QChar c)
{
    return c.unicode() <= 255 ? c.unicode() : '?';
}

QString readText(const SettingsStore& store, const char* key, const QString& fallback)
{
    return store.read(QLatin1String(key)).value_or(fallback);
}

double readReal(const SettingsStore& store, const char* key, double fallback)
{
    const auto text = store.read(QLatin1String(key));
    if (!text)
        return fallback;
    return toNumber(*text).value_or(fallback);
}

qint16 readInt16(const SettingsStore& store, const char* key, qint16 fallback)
{
    const auto text = store.read(QLatin1String(key));
    if (!text)
        return fallback;
    return toInt16(*text).value_or(fallback);
}

} // namespace

QString PasswordScramble(const QString& text)
{
    PointerKeeper pointer;
    QString out;
    for (const QChar ch : text) {
        // The multiplier is drawn fresh for each character; the upper bound is exclusive, hence
        // the +1. The same password therefore scrambles differently on each save.
        const int m = QRandomGenerator::global()->bounded(kMinMultiplier, kMaxMultiplier + 1);
        const int c = singleByteCode(ch);
        const int p = (kOffset - c) * m;
        // The four-digit product is split around m into six decimal digits. For example, 'a' (97)
        // with m = 10 gives p = 258*10 = 2580 and v = 25*10000 + 10*100 + 80 = 251080.
        int v = (p / 100) * 10000 + m * 100 + p % 100;
        QString digits;
        // The digits are written in base 7 as letters 'A'..'G', most significant first. 251080
        // becomes "CAGEAAE".
        while (v > 0) {
            digits.prepend(QChar(kZeroChar + v % kBase));
            v /= kBase;
        }
        // The group is prefixed with its length as a single digit, which holds because v never
        // needs more than nine letters: "7CAGEAAE".
        out += QString::number(digits.size()) + digits;
    }
    return out;
}

QString PasswordUnscramble(const QString& text)
{
    PointerKeeper pointer;
    QString out;
    int p = 0;
    while (p < text.size()) {
        const QChar lead = text[p];
        // A lead that is not a digit, or is '0', is skipped one character at a time.
        const int n = lead.isDigit() ? lead.digitValue() : 0;
        if (n <= 0) {
            ++p;
            continue;
        }
        qint64 v = 0;
        // The bound on the text size stops a group cut short at the end from reading past it.
        for (int i = p + 1; i <= p + n && i < text.size(); ++i)
            v = v * kBase + (text[i].unicode() - kZeroChar);
        p += n + 1;
        const QString decimal = QString::number(v);
        // Only six-digit values can come from PasswordScramble; anything else is dropped.
        if (decimal.size() != 6)
            continue;
        // For 251080, m is taken from the middle digits as 10, the product from "25" and "80" as
        // 2580, and 355 - 2580/10 gives 97, which is 'a'.
        const int m = decimal.mid(2, 2).toInt();
        const int product = (decimal.left(2) + decimal.mid(4, 2)).toInt();
        if (m == 0)
            continue;
        const int code = kOffset - static_cast<int>(std::lround(double(product) / m));
        // Codes outside 0..255 are dropped rather than written.
        if (code >= 0 && code <= 255)
            out += QChar(code);
    }
    return out;
}

void LoadSettings(Settings& s, const SettingsStore& store)
{
    // Resetting first gives every missing key its default; d supplies the same defaults as
    // fallbacks.
    s = Settings{};
    const Settings d;
    s.OracleConnectString = readText(store, "OracleConnectString", d.OracleConnectString);
    s.Server = readText(store, "Server", d.Server);
    s.Username = readText(store, "Username", d.Username);
    // An absent key reads as empty text, which unscrambles to an empty password.
    s.Password = PasswordUnscramble(readText(store, "Password", {}));
    s.ThresholdIncrement = readReal(store, "ThresholdIncrement", d.ThresholdIncrement);
    s.ThresholdMultiplier = readReal(store, "ThresholdMultiplier", d.ThresholdMultiplier);
    s.ThresholdMaximum = readReal(store, "ThresholdMaximum", d.ThresholdMaximum);
    s.AlarmBuffer = readInt16(store, "AlarmBuffer", d.AlarmBuffer);
    s.RequiredRatio = readReal(store, "RequiredRatio", d.RequiredRatio);
    s.EDSResponse = readInt16(store, "EDSResponse", d.EDSResponse);
    // A missing or unparsable value falls back to the default, 3 for EDSStart and 0 for EDSEnd.
    s.EDSStart = readReal(store, "EDSStart", *d.EDSStart);
    s.EDSEnd = readReal(store, "EDSEnd", *d.EDSEnd);
    s.ThresholdMinimum = readReal(store, "ThresholdMinimum", d.ThresholdMinimum);
}

bool SaveSettings(const Settings& s, SettingsStore& store)
{
    const auto optionalText = [](const std::optional<double>& v) { return v ? doubleText(*v) : QString(); };
    const std::pair<const char*, QString> values[] = {
        {"OracleConnectString", s.OracleConnectString},
        {"Server", s.Server},
        {"Username", s.Username},
        {"Password", PasswordScramble(s.Password)},
        {"ThresholdIncrement", doubleText(s.ThresholdIncrement)},
        {"ThresholdMultiplier", doubleText(s.ThresholdMultiplier)},
        {"ThresholdMaximum", doubleText(s.ThresholdMaximum)},
        {"ThresholdMinimum", doubleText(s.ThresholdMinimum)},
        {"AlarmBuffer", QString::number(s.AlarmBuffer)},
        {"RequiredRatio", doubleText(s.RequiredRatio)},
        {"EDSResponse", QString::number(s.EDSResponse)},
        {"EDSStart", optionalText(s.EDSStart)},
        {"EDSEnd", optionalText(s.EDSEnd)},
    };
    // Keys written before a refused one stay written.
    for (const auto& [key, value] : values)
        if (!store.write(QLatin1String(key), value))
            return false;
    return true;
}

void WriteRegistryString(Registry& registry, RegistryRoot rootKey, const QString& subKey, const QString& valueName,
                         const QString& data)
{
    registry.setString(rootKey, subKey, valueName, data.isEmpty() ? QStringLiteral(" ") : data);
}

} // namespace vestra
