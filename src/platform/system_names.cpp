/*
 * Finds the user's account name in the password entry of the effective user id, then in USER,
 * LOGNAME or USERNAME, and the computer's name from Qt's host name, then from HOSTNAME.
 */
#include "platform/system_names.h"

#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace vestra {

QString systemUserName()
{
    // An entry whose name is empty counts as no answer and falls through to the environment.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    for (const char* var : {"USER", "LOGNAME", "USERNAME"}) {
        const QString v = qEnvironmentVariable(var);
        if (!v.isEmpty())
            return v;
    }
    return {};
}

QString systemComputerName()
{
    QString name = QSysInfo::machineHostName();
    if (name.isEmpty())
        name = qEnvironmentVariable("HOSTNAME");
    return name;
}

} // namespace vestra
