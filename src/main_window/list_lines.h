#pragma once

#include <QString>

class QListWidget;
class QListWidgetItem;

namespace vestra {

// The role under which a list line keeps its key (the name it starts with),
// so that readers do not depend on the name fitting its column.
inline constexpr int kLineKeyRole = 0x0100 + 1; // Qt::UserRole + 1

// Widths of the name columns of the list lines.
inline constexpr int kParameterNameWidth = 50;
inline constexpr int kEdsVariableNameWidth = 30;
inline constexpr int kEdsVariableValueWidth = 25; // the default and the accepted value
inline constexpr int kConfigurationNameWidth = 50;

// The parameter list line: the name in characters 1 to 50, then the type id.
QString parameterListLine(const QString& name, const QString& typeId);

// The EDS variable line: the name cut to 30 characters in 1 to 30, the
// trimmed default and accepted values cut to 25 in 31 to 55 and 56 to 80,
// then the trimmed description.
QString edsVariableLine(const QString& name, const QString& defaultValue, const QString& acceptedValue,
                        const QString& description);

// The configuration variable line: the name cut to 50 characters in 1 to 50,
// then the trimmed value.
QString configurationVariableLine(const QString& name, const QString& value);
// The value of a configuration variable line: from character 51, trimmed.
QString configurationLineValue(const QListWidgetItem* item);

// Adds a line to a list and keeps its key with it.
QListWidgetItem* addKeyedLine(QListWidget* list, const QString& line, const QString& key);

// The key of a list line: the kept key, or else the first `width` characters
// of its text, trimmed.
QString lineKey(const QListWidgetItem* item, int width);

} // namespace vestra
