/*
 * Tests VerifyReactFactor and the string helpers it is tested alongside. Each data row pairs an
 * expression with whether it is accepted. An accepted factor raises no box. A rejected one raises
 * a single information box titled "verify react factor" with the text "Invalid react factor.".
 */
#include "data_import/react_factor.h"
#include "platform/recording_dialogs.h"

#include <QTest>

using namespace vestra;

class TestReactFactor : public QObject {
    Q_OBJECT

private slots:
    void verify_data()
    {
        QTest::addColumn<QString>("factor");
        QTest::addColumn<bool>("valid");
        // From these rows, X in either case is accepted only right after a "*" that follows a
        // number, with a blank allowed before the star but not after it. A bare number and sums of
        // such terms pass.
        QTest::newRow("number") << "0.5" << true;
        QTest::newRow("product with X") << "2*X" << true;
        QTest::newRow("sum of products") << "2*X+0.3*X-1" << true;
        QTest::newRow("lower-case x") << "2*x" << true;
        QTest::newRow("blank after the number") << "2 *X" << true;
        // X alone, X without a star, X leading, repeated X, X after "/" or "(", a caret, a comma,
        // an empty text and operators alone are all rejected.
        QTest::newRow("X alone") << "X" << false;
        QTest::newRow("X after a digit") << "2X" << false;
        QTest::newRow("X first") << "X*2" << false;
        QTest::newRow("two X in a row") << "2*XX" << false;
        QTest::newRow("two X in mixed case") << "2*xX" << false;
        QTest::newRow("double star") << "2**X" << false;
        QTest::newRow("X after a slash") << "2/X" << false;
        QTest::newRow("X after a blank") << "2 * X" << false;
        QTest::newRow("caret") << "2*X^2" << false;
        QTest::newRow("X after a parenthesis") << "2*(X+1)" << false;
        QTest::newRow("comma") << "2,5" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("operators only") << "+-*" << false;
    }

    void verify()
    {
        QFETCH(QString, factor);
        QFETCH(bool, valid);
        RecordingDialogs dialogs;
        QCOMPARE(VerifyReactFactor(dialogs, factor), valid);
        if (valid) {
            QVERIFY(dialogs.entries().isEmpty());
        } else {
            QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("Invalid react factor.")});
            QCOMPARE(dialogs.entries().first().title, QStringLiteral("verify react factor"));
            QCOMPARE(dialogs.entries().first().icon, Icon::Information);
        }
    }

    void helpers()
    {
        // RemoveAllOf ignores letter case here, so removing "X" also drops the lower-case x;
        // removing every character leaves an empty string.
        QCOMPARE(RemoveAllOf(QStringLiteral("2*x+3*X"), QStringLiteral("X")), QStringLiteral("2*+3*"));
        QCOMPARE(RemoveAllOf(QStringLiteral("aaa"), QStringLiteral("a")), QString());
        // RemoveCharAt counts from 1: position 1 removes 'a' and 3 removes 'c', while 4 is past
        // the end and leaves the text unchanged.
        QCOMPARE(RemoveCharAt(QStringLiteral("abc"), 1), QStringLiteral("bc"));
        QCOMPARE(RemoveCharAt(QStringLiteral("abc"), 3), QStringLiteral("ab"));
        QCOMPARE(RemoveCharAt(QStringLiteral("abc"), 4), QStringLiteral("abc"));
        // A text with no X passes CheckXMultipliers, and one X not directly after "*" ("3X") makes
        // it fail.
        QVERIFY(CheckXMultipliers(QStringLiteral("1+2")));
        QVERIFY(CheckXMultipliers(QStringLiteral("2*x-3*X")));
        QVERIFY(!CheckXMultipliers(QStringLiteral("2*X-3X")));
    }
};

QTEST_MAIN(TestReactFactor)
#include "test_react_factor.moc"
