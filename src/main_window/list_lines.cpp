#include "main_window/list_lines.h"

#include <QListWidget>

namespace vestra {

namespace {

// The text filled with spaces to `width`, or cut to it when longer.
QString column(const QString& text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '), true);
}

} // namespace

QString parameterListLine(const QString& name, const QString& typeId)
{
    // A longer name is not cut: the line keeps it whole and the key reads it back.
    return name.leftJustified(kParameterNameWidth, QLatin1Char(' ')) + typeId;
}

QString edsVariableLine(const QString& name, const QString& defaultValue, const QString& acceptedValue,
                        const QString& description)
{
    return column(name, kEdsVariableNameWidth) + column(defaultValue.trimmed(), kEdsVariableValueWidth)
        + column(acceptedValue.trimmed(), kEdsVariableValueWidth) + description.trimmed();
}

QString configurationVariableLine(const QString& name, const QString& value)
{
    return column(name, kConfigurationNameWidth) + value.trimmed();
}

QString configurationLineValue(const QListWidgetItem* item)
{
    return item->text().mid(kConfigurationNameWidth).trimmed();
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
