#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace vestra {

// Shows the Calendar window modally over `parent` for a batch window's two
// date boxes: it writes the day picked into the box `dateColumn` names
// (startColumn names `start`, endColumn names `end`) and opens on `preset`
// when one is given.
void showBatchCalendar(QWidget* parent, const QString& dateColumn, const QString& startColumn, QLineEdit* start,
                       const QString& endColumn, QLineEdit* end, const QString& preset = QString());

} // namespace vestra
