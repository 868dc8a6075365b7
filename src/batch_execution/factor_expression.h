#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace vestra {

// A reaction factor read as an arithmetic expression in X: numbers (with an
// optional exponent), X (either case), + - * /, unary signs and parentheses,
// blanks between. Nothing else is accepted: no functions, no other names, no
// number written against X ("2X"), no second expression.
class FactorExpression {
public:
    // Signs and parentheses nest at most this deep, far beyond any real
    // factor; deeper text is refused rather than left to exhaust the stack.
    static constexpr int kMaxNesting = 64;

    // Empty when the text is not such an expression.
    static std::optional<FactorExpression> parse(const QString& text);

    // The value with X bound to x; empty on a division by zero or a result
    // that is not a finite number, with the reason in error.
    std::optional<double> evaluate(double x, QString* error = nullptr) const;

    // Whether the expression uses X at all.
    bool usesX() const;

    // One step of the compiled expression, run on a stack.
    struct Step {
        enum class Op { Number, X, Negate, Add, Subtract, Multiply, Divide } op;
        double number = 0;
    };

private:
    explicit FactorExpression(std::vector<Step> program) : m_program(std::move(program)) {}
    std::vector<Step> m_program;
};

} // namespace vestra
