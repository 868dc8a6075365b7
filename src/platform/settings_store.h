#pragma once

#include <QString>
#include <optional>

namespace vestra {

// The per-user application settings store: application VESTRA, section
// General, every value a text. Backed by an INI file readable by its owner only.
class SettingsStore {
public:
    explicit SettingsStore(QString filePath);

    std::optional<QString> read(const QString& key) const;
    // Returns false when the store cannot be written.
    bool write(const QString& key, const QString& value);

    const QString& filePath() const { return m_path; }

private:
    QString m_path;
};

} // namespace vestra
