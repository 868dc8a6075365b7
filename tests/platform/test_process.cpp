#include "platform/event_yield.h"
#include "platform/process.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

using namespace vestra;

class TestProcess : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { setYieldHook({}); }

    void endNoticedWhileYieldingIsANormalExit()
    {
        // The window events of the yield notice the program's end before the
        // next wait does.
        setYieldHook([] {
            QThread::msleep(300);
            QCoreApplication::processEvents();
        });
        const ProcessResult r = runAndWait(QStringLiteral("/bin/sh"),
                                           {QStringLiteral("-c"), QStringLiteral("sleep 0.1; exit 4")}, 30);
        QCOMPARE(r.outcome, ProcessOutcome::Finished);
        QCOMPARE(r.exitCode, 4);
    }

    void killedProgramIsNotFinished()
    {
        const ProcessResult r = runAndWait(QStringLiteral("/bin/sh"),
                                           {QStringLiteral("-c"), QStringLiteral("kill -KILL $$")}, 30);
        QCOMPARE(r.outcome, ProcessOutcome::Crashed);
        QVERIFY(!r.finished());
    }

    void workingDirectory()
    {
        const ProcessResult r = runAndWait(QStringLiteral("/bin/sh"),
                                           {QStringLiteral("-c"), QStringLiteral("test \"$(pwd)\" = /")}, 30,
                                           QStringLiteral("/"));
        QVERIFY(r.finished());
        QCOMPARE(r.exitCode, 0);
    }

    void splitCommandLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("blanks separate") << "a  b\tc" << QStringList{"a", "b", "c"};
        QTest::newRow("quotes group")
            << "\"/opt/EDS Tools/run\" -f \"a b.csv\"" << QStringList{"/opt/EDS Tools/run", "-f", "a b.csv"};
        QTest::newRow("empty quoted argument") << "x \"\"" << QStringList{"x", ""};
        QTest::newRow("doubled quote inside quotes") << "\"say \"\"hi\"\"\"" << QStringList{"say \"hi\""};
        QTest::newRow("quotes inside a word") << "a\"b c\"d" << QStringList{"ab cd"};
        QTest::newRow("empty") << "   " << QStringList{};
    }

    void splitCommandLine()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, parts);
        QCOMPARE(vestra::splitCommandLine(line), parts);
    }
};

QTEST_MAIN(TestProcess)
#include "test_process.moc"
