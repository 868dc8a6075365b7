/*
 * Checks FactorExpression on its own. parse yields a null-testable result that is empty for text
 * outside its grammar of numbers, X, + - * /, signs and parentheses. evaluate yields a
 * null-testable value and can report a reason on failure. Accepted texts are evaluated at a given
 * X and compared within 1e-12, and usesX must agree with whether the text holds an X in either
 * case.
 */
#include "batch_execution/factor_expression.h"

#include <QTest>
#include <cmath>

using namespace vestra;

class TestFactorExpression : public QObject {
    Q_OBJECT

private slots:
    void accepted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("value");
        QTest::newRow("product") << "2*X" << 5.0 << 10.0;
        QTest::newRow("lower-case x") << "0.1*x" << 5.0 << 0.5;
        QTest::newRow("sum of products") << "3+2*X" << 0.0 << 3.0;
        // 1 + 2*3 − 4/2 = 5, because * and / bind before + and −.
        QTest::newRow("precedence") << "1+2*X-4/2" << 3.0 << 5.0;
        QTest::newRow("parentheses") << "(1+X)*2" << 3.0 << 8.0;
        QTest::newRow("unary minus") << "-X" << 4.0 << -4.0;
        QTest::newRow("sign after an operator") << "2*-X" << 4.0 << -8.0;
        QTest::newRow("negative X") << "10-X" << -5.0 << 15.0;
        QTest::newRow("X times X, both negative") << "X*X" << -5.0 << 25.0;
        QTest::newRow("tiny X") << "2*X" << 1e-05 << 2e-05;
        QTest::newRow("number with exponent") << "1.5E+2*X" << 2.0 << 300.0;
        QTest::newRow("leading point") << ".5*X" << 4.0 << 2.0;
        QTest::newRow("blanks") << "  2 * X + 1 " << 1.0 << 3.0;
        QTest::newRow("unary plus") << "+X" << 4.0 << 4.0;
        QTest::newRow("a number only") << "5" << 1.0 << 5.0;
        // Signs and parentheses count toward one nesting limit: kMaxNesting of either alone is
        // accepted, as are kMaxNesting/2 '-(' pairs.
        const int deepest = FactorExpression::kMaxNesting;
        QTest::newRow("signs as deep as allowed") << QString(deepest, u'-') + "2*X" << 1.0 << 2.0;
        QTest::newRow("parentheses as deep as allowed")
            << QString(deepest, u'(') + "X" + QString(deepest, u')') << 3.0 << 3.0;
        QTest::newRow("signs and parentheses as deep as allowed")
            << QString("-(").repeated(deepest / 2) + "X" + QString(deepest / 2, u')') << 3.0 << 3.0;
    }
    void accepted()
    {
        QFETCH(QString, text);
        QFETCH(double, x);
        QFETCH(double, value);
        const auto e = FactorExpression::parse(text);
        QVERIFY(e);
        const auto v = e->evaluate(x);
        QVERIFY(v);
        // The comparison allows 1e-12 because decimal constants such as 0.1 are not exact in
        // binary.
        QVERIFY2(std::abs(*v - value) < 1e-12, qPrintable(QString::number(*v)));
        QCOMPARE(e->usesX(), text.contains(QLatin1Char('X'), Qt::CaseInsensitive));
    }

    void refused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("function call") << "SQR(X)";
        QTest::newRow("X inside a word") << "EXP(X)";
        QTest::newRow("other name") << "Y*X";
        // A number and X must be joined by an operator; implicit products are refused.
        QTest::newRow("number against X") << "2X";
        QTest::newRow("X against a number") << "X2";
        QTest::newRow("exponent letter before X") << "1EX";
        QTest::newRow("power") << "X^2";
        QTest::newRow("stray character") << "2*X$";
        QTest::newRow("trailing operator") << "0.5*X+";
        QTest::newRow("second expression") << "2*X,3";
        QTest::newRow("comparison") << "X>1";
        QTest::newRow("two points") << "1.2.3*X";
        QTest::newRow("unclosed parenthesis") << "(2*X";
        QTest::newRow("stray parenthesis") << "2*X)";
        QTest::newRow("hexadecimal") << "&H10*X";
        QTest::newRow("string") << "\"2\"*X";
        const int tooDeep = FactorExpression::kMaxNesting + 1;
        QTest::newRow("signs nested too deep") << QString(tooDeep, u'-') + "2*X";
        QTest::newRow("parentheses nested too deep") << QString(tooDeep, u'(') + "X" + QString(tooDeep, u')');
        QTest::newRow("signs and parentheses nested too deep")
            << QString("-(").repeated(tooDeep / 2 + 1) + "X" + QString(tooDeep / 2 + 1, u')');
        // A very long run of signs is refused by the same limit.
        QTest::newRow("a hundred thousand signs") << QString(100000, u'-') + "2*X";
    }
    void refused()
    {
        QFETCH(QString, text);
        QVERIFY(!FactorExpression::parse(text));
    }

    void evaluationFailures()
    {
        QString why;
        // 1/X at X = 0 fails with a reason, and (1e200)^2 = 1e400 exceeds the double range and is
        // reported as Overflow.
        QVERIFY(!FactorExpression::parse("1/X")->evaluate(0, &why));
        QCOMPARE(why, QString("Division by zero"));
        QVERIFY(!FactorExpression::parse("X*X")->evaluate(1e200, &why));
        QCOMPARE(why, QString("Overflow"));
    }
};

QTEST_MAIN(TestFactorExpression)
#include "test_factor_expression.moc"
