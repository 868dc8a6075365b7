#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace vestra {

enum class ProcessOutcome {
    Finished,      // the program ended by itself; exitCode holds its code
    TimedOut,      // the time-out passed while the program was still running
    FailedToStart, // the program could not be started
    Crashed,       // the program ended abnormally
};

struct ProcessResult {
    ProcessOutcome outcome = ProcessOutcome::FailedToStart;
    int exitCode = -1;
    bool finished() const { return outcome == ProcessOutcome::Finished; }
};

// Starts program with its arguments (never through a shell) and waits for its
// end while letting window events run. timeoutSeconds: 0 waits without limit,
// a negative value ends the wait at the first poll. A program still running at
// the time-out is left running.
ProcessResult runAndWait(const QString& program, const QStringList& arguments, int timeoutSeconds,
                         const QString& workingDirectory = {});

// Starts program with its arguments (never through a shell) and returns once it
// runs, without waiting for its end; standard input is empty, its output goes
// where this program's goes. The program is tied to this one: when this
// program dies, however it dies, the started one is killed (Linux). Call it on
// the user-interface thread, whose end is the program's. False with the reason
// in `error` when it could not be started.
bool startTiedToProgram(const QString& program, const QStringList& arguments, const QString& workingDirectory,
                        const QProcessEnvironment& environment, QString& error);

// Splits a command line into program and arguments: blanks separate, double
// quotes group (a doubled quote inside quotes is a literal quote).
QStringList splitCommandLine(const QString& commandLine);

} // namespace vestra
