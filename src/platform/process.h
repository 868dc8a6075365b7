#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>

class QProcess;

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

// A program started from a program and an argument list (never through a
// shell), in a process group of its own, and tied to this program: when this
// program dies, however it dies, the started program is killed (Linux). A
// launcher's children share its group, and end() ends the whole group; a
// program killed outright can end its direct child only. Use it on the
// user-interface thread, whose end is the program's. Destroying it ends the
// group without grace.
class TiedProgram {
public:
    TiedProgram();
    ~TiedProgram();
    TiedProgram(const TiedProgram&) = delete;
    TiedProgram& operator=(const TiedProgram&) = delete;

    // Starts the program and returns once it runs; standard input is empty,
    // its output goes where this program's goes (its error output too, unless
    // `keepErrorOutput`: then errorOutput() reads it). False with the reason
    // in `error` when it could not be started.
    bool start(const QString& program, const QStringList& arguments, const QString& workingDirectory,
               const QProcessEnvironment& environment, QString& error, bool keepErrorOutput = false);
    // What the program wrote to its error output so far, when kept.
    QByteArray errorOutput();
    qint64 processId() const;
    // Whether the started program, or anything else of its group, still runs.
    bool running();
    // Waits up to `msecs` for the started program itself to end; true once it
    // has. Its exit code and whether it ended normally follow.
    bool waitForFinished(int msecs);
    bool exitedNormally() const;
    int exitCode() const;
    // Gives the group `grace` to end by itself (window events run meanwhile),
    // then asks what is left to terminate and kills it after a moment.
    void end(std::chrono::milliseconds grace);

private:
    std::unique_ptr<QProcess> m_process;
    qint64 m_group = 0; // 0 once nothing of the group can be left
};

// Splits a command line into program and arguments: blanks separate, double
// quotes group (a doubled quote inside quotes is a literal quote).
QStringList splitCommandLine(const QString& commandLine);

} // namespace vestra
