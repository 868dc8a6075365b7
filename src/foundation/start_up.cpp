#include "foundation/start_up.h"

#include "foundation/app_context.h"
#include "platform/program_folder.h"
#include "platform/system_names.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>

namespace vestra {

// The main window registers itself here, so that the foundation can show it
// without depending on it.
std::function<int(AppContext&, QApplication&)>& mainWindowRunner();

QString eventLogPathFor(const QString& programFolder, const QDateTime& start)
{
    return QDir(programFolder).filePath(QStringLiteral("EventLog") + start.toString(QStringLiteral("yyyyMMddHHmm"))
                                        + QStringLiteral(".txt"));
}

std::function<int(AppContext&, QApplication&)>& mainWindowRunner()
{
    static std::function<int(AppContext&, QApplication&)> runner;
    return runner;
}

int Main(AppContext& ctx, QApplication& app)
{
    ctx.programFolder = programFolder();
    ctx.eventLogPath = eventLogPathFor(ctx.programFolder, QDateTime::currentDateTime());
    if (mainWindowRunner())
        return mainWindowRunner()(ctx, app);
    QMainWindow window;
    window.setWindowTitle(kProgramTitle);
    window.resize(800, 600);
    window.show();
    return app.exec();
}

int GetUserAndComputer(AppContext& ctx)
{
    // The platform calls take a 100-character buffer: longer names do not fit.
    const QString user = systemUserName();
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
