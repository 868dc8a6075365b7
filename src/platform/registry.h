#pragma once

#include <QString>
#include <optional>

namespace vestra {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users };

// Stand-in for the system registry: string values under a root and a key path,
// kept in registry.ini in the program folder (or $VESTRA_REGISTRY).
class Registry {
public:
    explicit Registry(QString filePath = {});

    // Creates the key when missing. Returns false when the key cannot be created.
    bool setString(RegistryRoot root, const QString& subKey, const QString& valueName, const QString& data);
    std::optional<QString> string(RegistryRoot root, const QString& subKey, const QString& valueName) const;

private:
    QString m_path;
};

} // namespace vestra
