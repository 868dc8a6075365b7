/*
 * Keeps registry-like string values in an INI file through QSettings. A root, a key path and a
 * value name map to one slash-separated settings key. Each call opens the file anew, and a write
 * is synced before it returns, so a later read through any Registry on the same file sees it.
 */
#include "platform/registry.h"

#include "platform/program_folder.h"

#include <QSettings>

namespace vestra {

static QString rootName(RegistryRoot root)
{
    switch (root) {
    case RegistryRoot::ClassesRoot: return QStringLiteral("HKEY_CLASSES_ROOT");
    case RegistryRoot::CurrentUser: return QStringLiteral("HKEY_CURRENT_USER");
    case RegistryRoot::LocalMachine: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case RegistryRoot::Users: return QStringLiteral("HKEY_USERS");
    }
    return {};
}

static QString keyPath(RegistryRoot root, const QString& subKey, const QString& valueName)
{
    QString key = subKey;
    // Backslashes become group separators. For example, CurrentUser, `Software\Vestra` and `Path`
    // give `HKEY_CURRENT_USER/Software/Vestra/Path`.
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return rootName(root) + QLatin1Char('/') + key + QLatin1Char('/') + valueName;
}

Registry::Registry(QString filePath) : m_path(std::move(filePath))
{
    // Order of choice: the path given, then $VESTRA_REGISTRY, then registry.ini in the program
    // folder.
    if (m_path.isEmpty())
        m_path = qEnvironmentVariable("VESTRA_REGISTRY");
    if (m_path.isEmpty())
        m_path = programFolder() + QStringLiteral("/registry.ini");
}

bool Registry::setString(RegistryRoot root, const QString& subKey, const QString& valueName, const QString& data)
{
    // A blank key path is refused for writes only; a read with it simply finds nothing.
    if (subKey.trimmed().isEmpty())
        return false;
    QSettings s(m_path, QSettings::IniFormat);
    s.setValue(keyPath(root, subKey, valueName), data);
    s.sync();
    // The status after sync() is what reports a file that could not be written.
    return s.status() == QSettings::NoError;
}

std::optional<QString> Registry::string(RegistryRoot root, const QString& subKey, const QString& valueName) const
{
    QSettings s(m_path, QSettings::IniFormat);
    const QString key = keyPath(root, subKey, valueName);
    if (!s.contains(key))
        return std::nullopt;
    return s.value(key).toString();
}

} // namespace vestra
