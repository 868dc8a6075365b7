#pragma once

// A test program too long for one ctest entry on a busy machine runs as
// parts: tests/CMakeLists.txt registers one entry per part, each with
// VESTRA_TEST_PART=<k>/<n>, and each part runs every n-th test function in
// the order the class declares them, from the k-th on. Every function runs in
// exactly one part, a function added later included.

#include <QApplication>
#include <QStringList>
#include <QTest>

namespace vestra::test {

// The program's arguments, followed by the test functions of the part that
// VESTRA_TEST_PART names; as they are without it.
QStringList argumentsOfPart(const QObject& test, const QStringList& arguments);

} // namespace vestra::test

// QTEST_MAIN for a program that runs as parts.
#define VESTRA_TEST_MAIN_IN_PARTS(TestObject)                                                                          \
    int main(int argc, char** argv)                                                                                  \
    {                                                                                                                \
        QApplication app(argc, argv);                                                                                \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                     \
        TestObject tc;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                   \
        return QTest::qExec(&tc, vestra::test::argumentsOfPart(tc, app.arguments()));                                \
    }
