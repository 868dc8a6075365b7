/*
 * Turns a reaction-factor text into a postfix list of steps and evaluates that list on a stack
 * with X bound to a given value. A recursive-descent parser reads the text once, pushing each
 * operand as it is read and each operator after its operands, so the list is already in evaluation
 * order. Unary plus emits nothing. parse yields an expression only when the whole text, trailing
 * blanks aside, is consumed. usesX scans the list for an X operand, and evaluate replays it,
 * stopping at a division by exact zero or at any result that is not finite.
 */
#include "batch_execution/factor_expression.h"

#include <cmath>

namespace vestra {

namespace {

using Op = FactorExpression::Step::Op;

// Recursive descent over the text, emitting the steps in evaluation order.
class Parser {
public:
    explicit Parser(const QString& text) : m_text(text) {}

    // m_program is set before parsing starts because every push writes through it. After the
    // expression, only blanks may remain: "X + 1  " is accepted, while "X 1" stops at the 1 and is
    // refused.
    bool run(std::vector<FactorExpression::Step>& program)
    {
        m_program = &program;
        if (!expression())
            return false;
        skipBlanks();
        return m_pos == m_text.size();
    }

private:
    // One level deeper for as long as it lives.
    class Nesting {
    public:
        // The depth is raised on construction and lowered on destruction, so every return path out
        // of unary or primary restores it. allowed is tested after the raise, so the 65th nested
        // sign or parenthesis is refused.
        explicit Nesting(int& depth) : m_depth(++depth) {}
        ~Nesting() { --m_depth; }
        bool allowed() const { return m_depth <= FactorExpression::kMaxNesting; }

    private:
        int& m_depth;
    };

    // expression := term { ("+" | "-") term }
    bool expression()
    {
        if (!term())
            return false;
        // The loop makes + and - left-associative. For example, "8 - 2 - 1" emits 8 2 Subtract 1
        // Subtract and evaluates to 5, not 7.
        for (;;) {
            const QChar c = peek();
            if (c != u'+' && c != u'-')
                return true;
            ++m_pos;
            if (!term())
                return false;
            push(c == u'+' ? Op::Add : Op::Subtract);
        }
    }

    // term := unary { ("*" | "/") unary }
    bool term()
    {
        // term is reached only through expression, so * and / bind tighter. For example, "1 + 2 *
        // X" emits 1 2 X Multiply Add.
        if (!unary())
            return false;
        for (;;) {
            const QChar c = peek();
            if (c != u'*' && c != u'/')
                return true;
            ++m_pos;
            if (!unary())
                return false;
            push(c == u'*' ? Op::Multiply : Op::Divide);
        }
    }

    // unary := ("+" | "-") unary | primary
    bool unary()
    {
        const QChar c = peek();
        if (c == u'+' || c == u'-') {
            ++m_pos;
            // Only signs and parentheses count toward the nesting limit. For example, "--X" emits
            // X Negate Negate, and "+X" emits only X.
            const Nesting level(m_depth);
            if (!level.allowed() || !unary())
                return false;
            if (c == u'-')
                push(Op::Negate);
            return true;
        }
        return primary();
    }

    // primary := number | "X" | "(" expression ")"
    bool primary()
    {
        const QChar c = peek();
        if (c == u'(') {
            ++m_pos;
            const Nesting level(m_depth);
            // peek skips blanks before the closing parenthesis, so "( X )" parses.
            if (!level.allowed() || !expression() || peek() != u')')
                return false;
            ++m_pos;
            return true;
        }
        // The whole name is read before it is compared, so "XY" or "X2" is refused as one name
        // rather than read as X followed by leftovers. The comparison ignores case, so "x" is
        // accepted.
        if (c.isLetter() || c == u'_') {
            // A name: only X itself, not a word that holds one.
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == u'_'))
                ++m_pos;
            if (m_text.mid(start, m_pos - start).compare(QLatin1String("X"), Qt::CaseInsensitive) != 0)
                return false;
            push(Op::X);
            return true;
        }
        return number();
    }

    // digits ["." digits] | "." digits, then an optional exponent.
    bool number()
    {
        const qsizetype start = m_pos;
        const qsizetype digits = skipDigits();
        qsizetype fraction = 0;
        if (m_pos < m_text.size() && m_text[m_pos] == u'.') {
            ++m_pos;
            fraction = skipDigits();
        }
        if (digits + fraction == 0)
            return false;
        // An E not followed by a digit, after an optional sign, is left unread. The check below
        // then refuses it as a letter touching the number, as in "2E" or "2E+".
        if (m_pos < m_text.size() && (m_text[m_pos] == u'E' || m_text[m_pos] == u'e')) {
            qsizetype p = m_pos + 1;
            if (p < m_text.size() && (m_text[p] == u'+' || m_text[p] == u'-'))
                ++p;
            if (p < m_text.size() && m_text[p].isDigit()) {
                m_pos = p;
                skipDigits();
            }
        }
        // A number must not run into a name or another point ("2X", "1.2.3").
        if (m_pos < m_text.size()
            && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == u'_' || m_text[m_pos] == u'.'))
            return false;
        bool ok = false;
        // A number that is not finite after conversion, such as an exponent too large for a
        // double, is refused by this check.
        const double value = m_text.mid(start, m_pos - start).toDouble(&ok);
        if (!ok || !std::isfinite(value))
            return false;
        m_program->push_back({Op::Number, value});
        return true;
    }

    // Only ASCII 0 to 9 count as digits here. The return value is the number of digits read, which
    // lets number() reject a lone ".".
    qsizetype skipDigits()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] >= u'0' && m_text[m_pos] <= u'9')
            ++m_pos;
        return m_pos - start;
    }

    void skipBlanks()
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == u' ' || m_text[m_pos] == u'\t'))
            ++m_pos;
    }

    // At the end of the text, peek returns a null QChar, which matches none of the operator or
    // parenthesis tests.
    QChar peek()
    {
        skipBlanks();
        return m_pos < m_text.size() ? m_text[m_pos] : QChar();
    }

    // Operator steps carry 0 as their unused number.
    void push(Op op) { m_program->push_back({op, 0}); }

    const QString& m_text;
    qsizetype m_pos = 0;
    int m_depth = 0;
    std::vector<FactorExpression::Step>* m_program = nullptr;
};

} // namespace

std::optional<FactorExpression> FactorExpression::parse(const QString& text)
{
    std::vector<Step> program;
    if (!Parser(text).run(program))
        return std::nullopt;
    return FactorExpression(std::move(program));
}

bool FactorExpression::usesX() const
{
    for (const Step& step : m_program)
        if (step.op == Op::X)
            return true;
    return false;
}

// Number and X steps push a value, and Negate changes the top value in place. Each binary step
// pops the right operand and combines it into the left one, which stays on top. For example, "X /
// (X - 2)" with x = 2 runs X X 2 Subtract Divide; the right operand is then 0, so the result is
// "Division by zero". Finiteness is checked after every binary step.
std::optional<double> FactorExpression::evaluate(double x, QString* error) const
{
    std::vector<double> stack;
    stack.reserve(m_program.size());
    auto fail = [error](const char* text) -> std::optional<double> {
        if (error)
            *error = QString::fromLatin1(text);
        return std::nullopt;
    };
    for (const Step& step : m_program) {
        double right = 0;
        switch (step.op) {
        case Op::Number: stack.push_back(step.number); continue;
        case Op::X: stack.push_back(x); continue;
        case Op::Negate: stack.back() = -stack.back(); continue;
        default: right = stack.back(); stack.pop_back(); break;
        }
        double& left = stack.back();
        switch (step.op) {
        case Op::Add: left += right; break;
        case Op::Subtract: left -= right; break;
        case Op::Multiply: left *= right; break;
        case Op::Divide:
            if (right == 0)
                return fail("Division by zero");
            left /= right;
            break;
        default: break;
        }
        if (!std::isfinite(left))
            return fail("Overflow");
    }
    if (stack.size() != 1 || !std::isfinite(stack.back()))
        return fail("Overflow");
    return stack.back();
}

} // namespace vestra
