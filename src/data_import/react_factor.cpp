/*
 * Checks the form of a reaction factor. VerifyReactFactor rejects commas, "**" and "XX", and
 * requires every X to follow a "*". It then strips "+", "-", "*", X and "." and asks isNumeric
 * about the rest. RemoveAllOf removes the characters one at a time through RemoveCharAt, which
 * counts positions from 1.
 */
#include "data_import/react_factor.h"

#include "foundation/text_format.h"
#include "platform/dialogs.h"

namespace vestra {

bool CheckXMultipliers(const QString& text)
{
    QString rest = text;
    for (qsizetype at = rest.indexOf(QLatin1Char('X'), 0, Qt::CaseInsensitive); at >= 0;
         at = rest.indexOf(QLatin1Char('X'), 0, Qt::CaseInsensitive)) {
        // For example, "2*X" passes while "2X" and "X" fail; cutting the text after each X moves
        // the search on.
        if (at == 0 || rest[at - 1] != QLatin1Char('*'))
            return false;
        rest = rest.mid(at + 1);
    }
    return true;
}

QString RemoveCharAt(const QString& text, int position)
{
    // Position 0, a negative position or one past the end returns the text unchanged.
    if (position < 1 || position > text.size())
        return text;
    QString out = text;
    out.remove(position - 1, 1);
    return out;
}

QString RemoveAllOf(const QString& text, const QString& character)
{
    QString out = text;
    if (character.isEmpty())
        return out;
    // After each removal the search resumes at the same index, which now holds the next character:
    // "1+2+3" with "+" gives "123".
    for (qsizetype at = out.indexOf(character, 0, Qt::CaseInsensitive); at >= 0;
         at = out.indexOf(character, at, Qt::CaseInsensitive))
        out = RemoveCharAt(out, int(at) + 1);
    return out;
}

bool VerifyReactFactor(Dialogs& dialogs, const QString& factor)
{
    const auto valid = [&factor] {
        if (factor.contains(QLatin1Char(',')) || factor.contains(QLatin1String("**"))
            || factor.contains(QLatin1String("XX"), Qt::CaseInsensitive))
            return false;
        if (factor.contains(QLatin1Char('X'), Qt::CaseInsensitive) && !CheckXMultipliers(factor))
            return false;
        QString rest = factor;
        for (const char* c : {"+", "-", "*", "X", "."})
            rest = RemoveAllOf(rest, QLatin1String(c));
        return isNumeric(rest);
    }();
    if (!valid)
        dialogs.info(QStringLiteral("Invalid react factor."), QStringLiteral("verify react factor"));
    return valid;
}

} // namespace vestra
