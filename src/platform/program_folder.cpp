/*
 * Finds the program's folder and its settings file, taking the environment variable when it is set
 * and a per-user standard location otherwise.
 */
#include "platform/program_folder.h"

#include <QDir>
#include <QStandardPaths>

namespace vestra {

QString programFolder()
{
    QString folder = qEnvironmentVariable("VESTRA_HOME");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/VESTRA");
    // The folder is created on each call, and a failure is not reported. settingsFilePath does not
    // create its folder.
    QDir().mkpath(folder);
    return QDir::cleanPath(folder);
}

QString settingsFilePath()
{
    const QString path = qEnvironmentVariable("VESTRA_SETTINGS");
    if (!path.isEmpty())
        return path;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/VESTRA/VESTRA.ini");
}

} // namespace vestra
