/*
 * Prepares one program run: stores the program folder and an event log path for this start in the
 * shared context, then shows the main window and runs the Qt event loop. A separate routine reads
 * the user and computer names into the context.
 */
#include "foundation/start_up.h"

#include "foundation/app_context.h"
#include "platform/program_folder.h"
#include "platform/system_names.h"

#include <QApplication>
#include <QDir>

namespace vestra {

QString eventLogPathFor(const QString& programFolder, const QDateTime& start)
{
    // The start minute forms the name; for example, 7 March 2010 at 14:30 gives
    // EventLog201003071430.txt, and two starts in the same minute get the same path.
    return QDir(programFolder).filePath(QStringLiteral("EventLog") + start.toString(QStringLiteral("yyyyMMddHHmm"))
                                        + QStringLiteral(".txt"));
}

int Main(AppContext& ctx, QApplication& app, const std::function<void()>& showMainWindow)
{
    ctx.programFolder = programFolder();
    ctx.eventLogPath = eventLogPathFor(ctx.programFolder, QDateTime::currentDateTime());
    showMainWindow();
    return app.exec();
}

int GetUserAndComputer(AppContext& ctx)
{
    // The platform calls take a 100-character buffer: longer names do not fit.
    const QString user = systemUserName();
    // The limit of 99 leaves room in the 100-character buffer for a terminating character.
    if (user.isEmpty() || user.size() > 99)
        return -1;
    ctx.logonUserName = user;
    const QString computer = systemComputerName();
    if (computer.isEmpty() || computer.size() > 99)
        return -1;
    ctx.computerName = computer;
    return 0;
}

} // namespace vestra
