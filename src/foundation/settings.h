#pragma once

#include <QString>
#include <optional>

#include "platform/registry.h"

namespace vestra {

class SettingsStore;

// The thirteen per-user settings, held in memory from one load to the next.
struct Settings {
    QString OracleConnectString;
    QString Server;
    QString Username;
    QString Password; // in clear in memory, scrambled in the store
    double ThresholdIncrement = 0.1;
    double ThresholdMultiplier = 0;
    double ThresholdMaximum = 1.0;
    qint16 AlarmBuffer = 5;
    double RequiredRatio = 0.1;
    qint16 EDSResponse = 1000;
    std::optional<double> EDSStart = 3; // days before the event, or nothing
    std::optional<double> EDSEnd = 0;   // days after the event, or nothing
    double ThresholdMinimum = 0;
};

// Resets every setting to its default, then reads the thirteen keys.
void LoadSettings(Settings& settings, const SettingsStore& store);
// Writes all thirteen keys; stops at the first key the store refuses.
bool SaveSettings(const Settings& settings, SettingsStore& store);

QString PasswordScramble(const QString& text);
QString PasswordUnscramble(const QString& text);

// Writes one string value into the registry, creating the key when missing;
// empty data is written as one blank. Reports nothing.
void WriteRegistryString(Registry& registry, RegistryRoot rootKey, const QString& subKey, const QString& valueName,
                         const QString& data);

} // namespace vestra
