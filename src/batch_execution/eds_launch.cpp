/*
 * Writes the two files that come before an EDS tool's start, a configuration file and a launch
 * file in shell form, and starts and ends the tool's process kept in ctx.edsTool. CreateScriptFile
 * reads the configuration's variables from APPLICATION_VARIABLES and writes them after three
 * header lines through a WholeFile that is committed only at the end or on a refusal.
 * LaunchBatchFile requires the launch file to exist but does not run it: it starts the program
 * path that edsProgramPath checks, the same check CreateScriptFile makes. EndEdsTool ends that
 * process and gives it a grace period first.
 */
#include "batch_execution/eds_launch.h"

#include "batch_execution/log_file.h"
#include "batch_execution/status_line.h"
#include "foundation/app_context.h"
#include "foundation/utilities.h"
#include "foundation/whole_file.h"
#include "platform/event_yield.h"
#include "platform/process.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

namespace vestra {

namespace {

const QString kDataReadErrorTitle = QStringLiteral("Data Read Error!");
// How long a tool that is told to shut down may take before it is ended.
constexpr std::chrono::milliseconds kToolGrace(2000);

// The text is converted to the local 8-bit encoding; callers pass "\r\n" for the configuration
// file and "\n" for the shell file.
bool writeLine(WholeFile& file, const QString& text, const char* end)
{
    return file.write(text.toLocal8Bit() + end);
}

// The tool's program file in its program folder; empty when the name could
// reach outside the folder or names no executable file.
QString edsProgramPath(const AppContext& ctx)
{
    const QString& file = ctx.currentEdsProgramFile;
    // Separators and ".." are refused so that joining the name to the folder cannot leave the
    // folder. Because the ".." check matches a substring, a name like "a..b" is refused too.
    if (file.isEmpty() || ctx.currentEdsProgramFolder.isEmpty() || file.contains(QLatin1Char('/'))
        || file.contains(QLatin1Char('\\')) || file.contains(QLatin1String("..")))
        return {};
    const QFileInfo info(QDir(ctx.currentEdsProgramFolder), file);
    if (!info.isFile() || !info.isExecutable())
        return {};
    return info.absoluteFilePath();
}

// A text as one word of a POSIX shell line.
QString shellQuoted(const QString& text)
{
    QString quoted = text;
    // Each single quote becomes '\'' (close, escaped quote, reopen), so it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

void EndEdsTool(AppContext& ctx)
{
    // With no tool ever started there is nothing to end.
    if (ctx.edsTool)
        ctx.edsTool->end(kToolGrace);
}

QString LaunchFilePath(const QString& dataFolder, const QString& applicationId)
{
    // The id passes through FileNameSafe, so that any id gives one file name, "Launch_<id>.sh", in
    // the data folder.
    return JoinPath(dataFolder, QStringLiteral("Launch_") + FileNameSafe(applicationId) + QStringLiteral(".sh"));
}

bool CreateScriptFile(AppContext& ctx, const QString& path, const QString& configurationId, qint16 pollingInterval)
{
    const QString& dataFolder = ctx.currentEdsDataFolder;
    QString folderFailure;
    // The folder is made only when FolderHasFiles is false. A MakeDirectory failure without text
    // returns false with no box.
    if (!FolderHasFiles(dataFolder) && !MakeDirectory(dataFolder, folderFailure)) {
        if (!folderFailure.isEmpty())
            ShowRunFailureBox(ctx, folderFailure, kMakeDirectoryTitle, {}, Icon::Exclamation);
        return false;
    }
    // Written whole or not at all: a full disk leaves no cut configuration. A
    // refused configuration keeps the lines written before the refusal.
    WholeFile file;
    // A failure returns before commit, so WholeFile keeps no partial file.
    const auto failed = [&](const QString& error) {
        ShowSystemMessage(ctx, error + QStringLiteral(" - CreateScriptFile"), QStringLiteral("BAD"));
        return false;
    };
    const auto refused = [&](const QString& text) {
        // A refusal first commits what was written; if that commit fails, the write error is
        // reported instead of the refusal.
        if (!file.commit())
            return failed(file.errorString());
        ShowRunFailureBox(ctx, text, kDataReadErrorTitle);
        return false;
    };
    if (!file.open(path))
        return failed(file.errorString());
    if (!writeLine(file, QStringLiteral("DataDirectory,") + dataFolder, "\r\n"))
        return failed(file.errorString());
    // The connection is checked after the first line is written, so losing it leaves the file
    // uncommitted.
    if (!ctx.hasConnection())
        return failed(kConnectionClosedText);
    Query q(ctx.db());
    if (!q.exec(QStringLiteral("SELECT APPLICATION_ID, VARIABLE_VALUE, VARIABLE_NAME FROM APPLICATION_VARIABLES "
                               "WHERE CONFIGURATION_ID = ?"),
                {configurationId}))
        return failed(q.lastError().text);
    // The first row is fetched before the header lines because its APPLICATION_ID becomes the
    // EDS-Name line. The do-while below then writes this same row first, so no variable is
    // skipped.
    if (!q.next()) {
        if (q.failed())
            return failed(q.lastError().text);
        return refused(QStringLiteral("Error reading EDS Configuration Data."));
    }
    if (!writeLine(file, QStringLiteral("PollingInterval,") + QString::number(pollingInterval), "\r\n")
        || !writeLine(file, QStringLiteral("EDS-Name,") + q.text(0).trimmed(), "\r\n"))
        return failed(file.errorString());
    // These checks come after PollingInterval and EDS-Name, so a refused file still holds its
    // three header lines.
    if (ctx.currentEdsProgramFolder.isEmpty() || ctx.currentEdsProgramFile.isEmpty())
        return refused(QStringLiteral("EDS application directory or filename not defined."));
    if (edsProgramPath(ctx).isEmpty())
        return refused(QStringLiteral("EDS application directory or executable does not exist."));
    do {
        // The name (column 2) is written as stored and only the value is trimmed; the row is
        // written before the next fetch.
        if (!writeLine(file, q.text(2) + QLatin1Char(',') + q.text(1).trimmed(), "\r\n"))
            return failed(file.errorString());
    } while (q.next());
    if (q.failed())
        return failed(q.lastError().text);
    if (!file.commit())
        return failed(file.errorString());
    yieldEvents();
    return true;
}

bool CreateLaunchFile(AppContext& ctx, const QString& path)
{
    WholeFile file;
    // The steps short-circuit, so the box shows the error of the first step that failed, and
    // nothing is committed unless all the lines were written.
    if (!file.open(path) || !writeLine(file, QStringLiteral("cd ") + shellQuoted(ctx.currentEdsProgramFolder), "\n")
        || !writeLine(file, shellQuoted(QStringLiteral("./") + ctx.currentEdsProgramFile), "\n") || !file.commit()) {
        ShowRunFailureBox(ctx, file.errorString(), QStringLiteral("Error creating batch file!"));
        return false;
    }
    yieldEvents();
    return true;
}

bool LaunchBatchFile(AppContext& ctx, const QString& path)
{
    const QString program = edsProgramPath(ctx);
    // The launch file only has to exist; the program path is checked again, since the tool's
    // settings may have changed after the files were written.
    if (!QFileInfo(path).isFile() || program.isEmpty()) {
        ShowSystemMessage(ctx, QStringLiteral("EDS application does not exist."), QStringLiteral("BAD"));
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VESTRA_DATABASE"), ctx.settings.Server);
    // PGUSER is set only with an open PostgreSQL connection and a non-empty user name.
    if (ctx.hasConnection() && ctx.db().engine() == Engine::PostgreSQL && !ctx.settings.Username.isEmpty())
        env.insert(QStringLiteral("PGUSER"), ctx.settings.Username);
    // Tied to the program: a tool left running would take the messages meant
    // for the next execution's tool.
    if (!ctx.edsTool)
        ctx.edsTool = std::make_unique<TiedProgram>();
    QString error;
    // The tool gets no arguments and starts in its program folder with the environment built
    // above.
    if (!ctx.edsTool->start(program, {}, ctx.currentEdsProgramFolder, env, error)) {
        ShowSystemMessage(ctx, error + QStringLiteral(" - LaunchBatchFile"), QStringLiteral("BAD"));
        return false;
    }
    return true;
}

} // namespace vestra
