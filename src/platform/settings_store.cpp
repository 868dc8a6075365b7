#include "platform/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace vestra {

SettingsStore::SettingsStore(QString filePath) : m_path(std::move(filePath)) {}

// Qt writes keys without a group into the INI section [General]; a group
// literally named "General" would land in [%General] instead.
std::optional<QString> SettingsStore::read(const QString& key) const
{
    QSettings s(m_path, QSettings::IniFormat);
    if (!s.contains(key))
        return std::nullopt;
    return s.value(key).toString();
}

bool SettingsStore::write(const QString& key, const QString& value)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    {
        QSettings s(m_path, QSettings::IniFormat);
        s.setValue(key, value);
        s.sync();
        if (s.status() != QSettings::NoError)
            return false;
    }
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace vestra
