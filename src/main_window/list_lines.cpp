#include "main_window/list_lines.h"

#include <QListWidget>

namespace vestra {

QString parameterListLine(const QString& name, const QString& typeId)
{
    return name.leftJustified(50, QLatin1Char(' ')) + typeId;
}

QListWidgetItem* addKeyedLine(QListWidget* list, const QString& line, const QString& key)
{
    auto* item = new QListWidgetItem(line, list);
    item->setData(kLineKeyRole, key);
    return item;
}

QString lineKey(const QListWidgetItem* item, int width)
{
    const QVariant key = item->data(kLineKeyRole);
    if (key.isValid())
        return key.toString();
    return item->text().left(width).trimmed();
}

} // namespace vestra
