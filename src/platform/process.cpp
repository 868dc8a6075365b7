/*
 * Runs external programs in two ways. runAndWait polls a QProcess in 50 ms waits, running window
 * events between polls, and abandons the program at the time-out. TiedProgram owns one QProcess at
 * a time. On Unix that process leads a process group of its own, and end() ends the whole group in
 * three steps: grace, then SIGTERM, then SIGKILL. running() combines the QProcess state with a
 * signal-0 probe of the group, so the children of a launcher that has exited still count.
 */
#include "platform/process.h"

#include "platform/event_yield.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace vestra {

ProcessResult runAndWait(const QString& program, const QStringList& arguments, int timeoutSeconds,
                         const QString& workingDirectory)
{
    // Detached on time-out: the program may go on after we stop waiting.
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    if (!workingDirectory.isEmpty())
        process->setWorkingDirectory(workingDirectory);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    // A program not started within 30 seconds is reported as FailedToStart, and the process object
    // is freed at once.
    if (!process->waitForStarted(30000)) {
        delete process;
        return {ProcessOutcome::FailedToStart, -1};
    }

    // A negative time-out also gets an unlimited deadline. The check after the first yield ends
    // it: with -1, waitForFinished(50) is false, events run, then TimedOut is returned.
    QDeadlineTimer deadline = timeoutSeconds > 0 ? QDeadlineTimer(qint64(timeoutSeconds) * 1000)
                                                 : QDeadlineTimer(QDeadlineTimer::Forever);
    while (true) {
        // The end may also have been noticed by the event processing of the
        // previous yield, after which waitForFinished() reports false.
        if (process->waitForFinished(50) || process->state() == QProcess::NotRunning) {
            ProcessResult r;
            r.outcome = process->exitStatus() == QProcess::NormalExit ? ProcessOutcome::Finished
                                                                       : ProcessOutcome::Crashed;
            // An exit code is read only after a normal exit; a crash reports -1.
            r.exitCode = r.outcome == ProcessOutcome::Finished ? process->exitCode() : -1;
            delete process;
            return r;
        }
        yieldEvents();
        if ((timeoutSeconds < 0 || deadline.hasExpired()) && process->state() != QProcess::NotRunning) {
            // Leave the program running on its own; reap it when it ends.
            QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
            return {ProcessOutcome::TimedOut, -1};
        }
    }
}

namespace {

// Signals the group; false when nothing of it is left.
bool signalGroup(qint64 group, int signal)
{
#ifdef Q_OS_UNIX
    // A negative pid signals the whole group, and signal 0 only tests whether any member is left.
    // The group > 0 test keeps kill(0, …) from signalling this program's own group. Elsewhere this
    // is always false.
    return group > 0 && ::kill(-pid_t(group), signal) == 0;
#else
    Q_UNUSED(group);
    Q_UNUSED(signal);
    return false;
#endif
}

} // namespace

TiedProgram::TiedProgram() = default;

TiedProgram::~TiedProgram()
{
    // The destructor gives no grace: what is left of the group is terminated, then killed.
    end(std::chrono::milliseconds(0));
}

bool TiedProgram::start(const QString& program, const QStringList& arguments, const QString& workingDirectory,
                        const QProcessEnvironment& environment, QString& error, bool keepErrorOutput)
{
    // Any earlier program and its group are ended first, so one object always tracks one group.
    end(std::chrono::milliseconds(0));
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(program);
    m_process->setArguments(arguments);
    m_process->setWorkingDirectory(workingDirectory);
    m_process->setProcessEnvironment(environment);
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setProcessChannelMode(keepErrorOutput ? QProcess::ForwardedOutputChannel
                                                     : QProcess::ForwardedChannels);
#ifdef Q_OS_UNIX
    // A group of its own, so that what a launcher starts can be ended with
    // it; killed when this program dies. A death between the fork and the
    // request would go unnoticed: then the new parent is another process.
    const pid_t parent = getpid();
    // This runs in the child before the program is executed. setpgid(0, 0) makes the child the
    // leader of a new group whose id is its pid. If either step fails, _exit(127) stops the child
    // before it runs untied.
    m_process->setChildProcessModifier([parent] {
        if (setpgid(0, 0) != 0)
            _exit(127);
#ifdef Q_OS_LINUX
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
            _exit(127);
#endif
    });
#endif
    m_process->start();
    if (!m_process->waitForStarted(30000)) {
        error = m_process->errorString();
        m_process.reset();
        return false;
    }
    // The group id equals the child's pid because the child made itself the group leader.
    m_group = m_process->processId();
    return true;
}

QByteArray TiedProgram::errorOutput()
{
    return m_process ? m_process->readAllStandardError() : QByteArray();
}

qint64 TiedProgram::processId() const
{
    return m_process ? m_process->processId() : 0;
}

bool TiedProgram::running()
{
    if (!m_process)
        return false;
    // Reaps the started program when it has ended, so that it no longer
    // counts as a member of its group.
    waitForFinished(0);
    if (m_process->state() != QProcess::NotRunning)
        return true;
    // The program itself has ended, but members of its group, such as what a launcher started, may
    // still run.
    if (signalGroup(m_group, 0))
        return true;
    // Cleared so that later probes and end() no longer signal a group id that may have been
    // reused.
    m_group = 0;
    return false;
}

bool TiedProgram::waitForFinished(int msecs)
{
    if (!m_process)
        return true;
    // The state is tested before waiting, because waitForFinished() is false for a process that
    // has already finished. It is tested again after, for an end noticed during the wait.
    return m_process->state() == QProcess::NotRunning || m_process->waitForFinished(msecs)
        || m_process->state() == QProcess::NotRunning;
}

bool TiedProgram::exitedNormally() const
{
    return m_process && m_process->state() == QProcess::NotRunning && m_process->exitStatus() == QProcess::NormalExit;
}

int TiedProgram::exitCode() const
{
    return exitedNormally() ? m_process->exitCode() : -1;
}

void TiedProgram::end(std::chrono::milliseconds grace)
{
    if (!m_process)
        return;
    // Polls running() every 10 ms until nothing of the group is left or the deadline passes.
    // Events run only in the grace phase. A zero grace is expired at once, so the loop body never
    // runs.
    const auto waitUntil = [this](const QDeadlineTimer& deadline, bool letEventsRun) {
        while (running() && !deadline.hasExpired()) {
            if (letEventsRun)
                yieldEvents();
            QThread::msleep(10);
        }
        return !running();
    };
    if (!waitUntil(QDeadlineTimer(grace), true)) {
        // The group gets SIGTERM, and the direct child also gets terminate(), which is the only
        // step that acts where signalGroup does nothing.
        signalGroup(m_group, SIGTERM);
        if (m_process->state() != QProcess::NotRunning)
            m_process->terminate();
        if (!waitUntil(QDeadlineTimer(1000), false)) {
            // After a second without an end, both are killed, and up to five seconds are allowed
            // for the group to go.
            signalGroup(m_group, SIGKILL);
            m_process->kill();
            waitUntil(QDeadlineTimer(5000), false);
        }
    }
    m_group = 0;
}

// Example: `a "b c" ""` gives a, "b c" and an empty argument, because a quote marks a token even
// when nothing follows it. `"say ""hi"""` gives `say "hi"`.
QStringList splitCommandLine(const QString& commandLine)
{
    QStringList out;
    QString current;
    bool inQuotes = false;
    bool haveToken = false;
    for (int i = 0; i < commandLine.size(); ++i) {
        const QChar c = commandLine[i];
        if (c == QLatin1Char('"')) {
            // A doubled quote is a literal only inside quotes; outside, the two quotes just open
            // and close an empty part.
            if (inQuotes && i + 1 < commandLine.size() && commandLine[i + 1] == QLatin1Char('"')) {
                current += c;
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
            haveToken = true;
        } else if (c.isSpace() && !inQuotes) {
            if (haveToken)
                out << current;
            current.clear();
            haveToken = false;
        } else {
            current += c;
            haveToken = true;
        }
    }
    if (haveToken)
        out << current;
    return out;
}

} // namespace vestra
