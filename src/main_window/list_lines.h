#pragma once

#include <QString>

class QListWidget;
class QListWidgetItem;

namespace vestra {

// The role under which a list line keeps its key (the name it starts with),
// so that readers do not depend on the name fitting its column.
inline constexpr int kLineKeyRole = 0x0100 + 1; // Qt::UserRole + 1

// The parameter list line: the name in characters 1 to 50, then the type id.
QString parameterListLine(const QString& name, const QString& typeId);

// Adds a line to a list and keeps its key with it.
QListWidgetItem* addKeyedLine(QListWidget* list, const QString& line, const QString& key);

// The key of a list line: the kept key, or else the first `width` characters
// of its text, trimmed.
QString lineKey(const QListWidgetItem* item, int width);

} // namespace vestra
