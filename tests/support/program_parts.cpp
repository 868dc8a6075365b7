/*
 * Splits a test object's functions across several processes. argumentsOfPart reads
 * VESTRA_TEST_PART as "k/n", lists the test functions in declaration order, and appends every n-th
 * one, starting at the k-th, to the arguments QTest receives. Without the variable, the arguments
 * pass through unchanged.
 */
#include "support/program_parts.h"

#include <QMetaMethod>
#include <QRegularExpression>

namespace vestra::test {

namespace {

// The test functions of a test object, in the order its class declares them:
// the private slots without parameters that QTest runs by themselves.
QStringList testFunctions(const QObject& test)
{
    static const QStringList special = {QStringLiteral("initTestCase"), QStringLiteral("cleanupTestCase"),
                                        QStringLiteral("init"), QStringLiteral("cleanup")};
    QStringList names;
    const QMetaObject* meta = test.metaObject();
    // Starting at methodOffset skips methods inherited from base classes, QObject's included.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        const QString name = QString::fromLatin1(method.name());
        // Only parameterless private void slots count. Data functions, the four special functions
        // and their global variants such as initTestCase_data are left out.
        if (method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Private
            && method.parameterCount() == 0 && method.returnType() == QMetaType::Void && !name.endsWith(QLatin1String("_data")) && !special.contains(name)
            && !name.startsWith(QLatin1String("initTestCase_")) && !name.startsWith(QLatin1String("cleanupTestCase_")))
            names << name;
    }
    return names;
}

} // namespace

QStringList argumentsOfPart(const QObject& test, const QStringList& arguments)
{
    const QString part = qEnvironmentVariable("VESTRA_TEST_PART");
    if (part.isEmpty())
        return arguments;
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^(\\d+)/(\\d+)$")).match(part);
    // A text that is not two numbers joined by '/' gives k = n = 0, which the check below rejects
    // as fatal.
    const int k = m.hasMatch() ? m.captured(1).toInt() : 0;
    const int n = m.hasMatch() ? m.captured(2).toInt() : 0;
    if (k < 1 || k > n)
        qFatal("VESTRA_TEST_PART is \"%s\", not <k>/<n> with k from 1 to n", qPrintable(part));
    const QStringList functions = testFunctions(test);
    QStringList chosen;
    // With part "2/3" and functions a to e, indices 1 and 4 are chosen, so b and e run. A k above
    // the function count chooses none.
    for (qsizetype i = k - 1; i < functions.size(); i += n)
        chosen << functions.at(i);
    // No function named would make QTest run them all.
    if (chosen.isEmpty())
        qFatal("Part %s of %s holds no test function", qPrintable(part), test.metaObject()->className());
    return arguments + chosen;
}

} // namespace vestra::test
