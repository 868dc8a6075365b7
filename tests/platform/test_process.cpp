/*
 * Checks runAndWait, which runs a program to its end and classifies the result. It also checks
 * TiedProgram, whose end or destruction also ends whatever the program started, and
 * splitCommandLine, which splits a line on blanks with double quotes for grouping. Scripts run
 * through /bin/sh. Where a test needs a background child's process id, the script writes it to
 * child.pid and the test polls that file.
 */
#include "platform/event_yield.h"
#include "platform/process.h"
#include "support/fixtures.h"
#include "support/processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

using namespace vestra;

class TestProcess : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function and clears the yield hook, so a hook set by one test never
    // runs in the next.
    void cleanup() { setYieldHook({}); }

    void endNoticedWhileYieldingIsANormalExit()
    {
        // The window events of the yield notice the program's end before the
        // next wait does.
        setYieldHook([] {
            // The hook sleeps 300 ms, past the script's 0.1 s, and then handles events, so the
            // program's end is seen during the yield. It must still come out as Finished with exit
            // code 4.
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
        // The shell sends SIGKILL to itself ($$), so there is no exit code: the outcome is Crashed
        // and finished() is false.
        const ProcessResult r = runAndWait(QStringLiteral("/bin/sh"),
                                           {QStringLiteral("-c"), QStringLiteral("kill -KILL $$")}, 30);
        QCOMPARE(r.outcome, ProcessOutcome::Crashed);
        QVERIFY(!r.finished());
    }

    void workingDirectory()
    {
        // The last argument is the working directory. The script exits 0 only if pwd prints "/".
        const ProcessResult r = runAndWait(QStringLiteral("/bin/sh"),
                                           {QStringLiteral("-c"), QStringLiteral("test \"$(pwd)\" = /")}, 30,
                                           QStringLiteral("/"));
        QVERIFY(r.finished());
        QCOMPARE(r.exitCode, 0);
    }

    // Ending a started program ends what it started as well, whether it waits
    // for its child, left it behind, or ignores the request to terminate; so
    // does destroying it (the program's exit).
    void endEndsTheGroup_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("destroy");
        // Each script puts `sleep 60` in the background and writes its pid to child.pid. The third
        // row ignores TERM, so a polite request alone cannot end it. The last row destroys the
        // program instead of calling end.
        QTest::newRow("launcher waiting for its child") << "sleep 60 & echo $! > child.pid; wait" << false;
        QTest::newRow("launcher gone, child left") << "sleep 60 & echo $! > child.pid" << false;
        QTest::newRow("terminate ignored") << "trap '' TERM; sleep 60 & echo $! > child.pid; wait" << false;
        QTest::newRow("destroyed") << "sleep 60 & echo $! > child.pid; wait" << true;
    }

    void endEndsTheGroup()
    {
        QFETCH(QString, script);
        QFETCH(bool, destroy);
        const auto dir = test::tempDir();
        auto program = std::make_unique<TiedProgram>();
        QString error;
        QVERIFY2(program->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, dir->path(),
                                QProcessEnvironment::systemEnvironment(), error),
                 qPrintable(error));
        const qint64 launcher = program->processId();
        qint64 child = 0;
        // Polls for up to 60 s until the file holds a positive pid, and keeps that pid for the
        // checks below.
        QTRY_VERIFY_WITH_TIMEOUT((child = test::pidInFile(dir->filePath(QStringLiteral("child.pid")))) > 0, 60000);
        QVERIFY(program->running());
        QElapsedTimer timer;
        timer.start();
        if (destroy)
            program.reset();
        else
            program->end(std::chrono::milliseconds(300));
        // Ten seconds is far short of the children's 60 s sleep, so they were ended rather than
        // waited out.
        QVERIFY(timer.elapsed() < 10000);
        QVERIFY(!test::running(launcher));
        QVERIFY(!test::running(child));
        // After reset the pointer is null, so only the end() rows ask the program whether it runs.
        if (program)
            QVERIFY(!program->running());
    }

    // A program that ends within the grace is left to end by itself.
    void endWithinGrace()
    {
        TiedProgram program;
        QString error;
        QVERIFY(program.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 0.3; exit 3")},
                              QDir::tempPath(), QProcessEnvironment::systemEnvironment(), error));
        QElapsedTimer timer;
        timer.start();
        // The script exits after 0.3 s against a 20 s grace. Returning within 10 s with a normal
        // exit and code 3 shows end waited only for the program's own exit, without killing it.
        program.end(std::chrono::seconds(20));
        QVERIFY(timer.elapsed() < 10000);
        QVERIFY(program.exitedNormally());
        QCOMPARE(program.exitCode(), 3);
    }

    void startFailure_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QByteArray>("script"); // written as the program when not empty
        QTest::newRow("missing program") << "no_such_program" << QByteArray();
        // A script whose interpreter is missing fails at execve with the same text as a missing
        // program.
        QTest::newRow("missing interpreter") << "tool" << QByteArray("#!/no/such/interpreter\n");
    }

    void startFailure()
    {
        QFETCH(QString, program);
        QFETCH(QByteArray, script);
        const auto dir = test::tempDir();
        if (!script.isEmpty())
            QVERIFY(test::writeScript(dir->filePath(program), script));
        TiedProgram started;
        QString error;
        QVERIFY(!started.start(dir->filePath(program), {}, dir->path(), QProcessEnvironment::systemEnvironment(), error));
        QCOMPARE(error, QStringLiteral("execve: No such file or directory"));
        QVERIFY(!started.running());
    }

    void splitCommandLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("parts");
        // Spaces and tabs separate words. Inside quotes, a doubled quote gives one literal quote.
        // Quoted parts join with the letters around them into one word. A line of only blanks
        // gives no parts.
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
