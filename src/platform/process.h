#pragma once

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

// Splits a command line into program and arguments: blanks separate, double
// quotes group (a doubled quote inside quotes is a literal quote).
QStringList splitCommandLine(const QString& commandLine);

} // namespace vestra
