#include "platform/process.h"

#include "platform/event_yield.h"

#include <QDeadlineTimer>
#include <QProcess>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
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
    if (!process->waitForStarted(30000)) {
        delete process;
        return {ProcessOutcome::FailedToStart, -1};
    }

    QDeadlineTimer deadline = timeoutSeconds > 0 ? QDeadlineTimer(qint64(timeoutSeconds) * 1000)
                                                 : QDeadlineTimer(QDeadlineTimer::Forever);
    while (true) {
        // The end may also have been noticed by the event processing of the
        // previous yield, after which waitForFinished() reports false.
        if (process->waitForFinished(50) || process->state() == QProcess::NotRunning) {
            ProcessResult r;
            r.outcome = process->exitStatus() == QProcess::NormalExit ? ProcessOutcome::Finished
                                                                       : ProcessOutcome::Crashed;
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

bool startTiedToProgram(const QString& program, const QStringList& arguments, const QString& workingDirectory,
                        const QProcessEnvironment& environment, QString& error)
{
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setWorkingDirectory(workingDirectory);
    process->setProcessEnvironment(environment);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
#ifdef Q_OS_LINUX
    // Killed when this program dies. A death between the fork and the
    // request would go unnoticed: then the new parent is another process.
    const pid_t parent = getpid();
    process->setChildProcessModifier([parent] {
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
            _exit(127);
    });
#endif
    process->start();
    if (!process->waitForStarted(30000)) {
        error = process->errorString();
        delete process;
        return false;
    }
    // Left running; reaped when it ends. Destroying it would kill it.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return true;
}

QStringList splitCommandLine(const QString& commandLine)
{
    QStringList out;
    QString current;
    bool inQuotes = false;
    bool haveToken = false;
    for (int i = 0; i < commandLine.size(); ++i) {
        const QChar c = commandLine[i];
        if (c == QLatin1Char('"')) {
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
