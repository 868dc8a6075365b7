/*
 * Binds a modal Calendar to both date boxes, names the box that receives the pick, and presets it
 * only for a non-null preset.
 */
#include "batch_manager/batch_calendar.h"

#include "foundation/calendar.h"

namespace vestra {

void showBatchCalendar(QWidget* parent, const QString& dateColumn, const QString& startColumn, QLineEdit* start,
                       const QString& endColumn, QLineEdit* end, const QString& preset)
{
    Calendar calendar(parent);
    calendar.setTarget(startColumn, start);
    calendar.setTarget(endColumn, end);
    calendar.DateColumn = dateColumn;
    if (!preset.isNull())
        calendar.setValue(preset);
    calendar.exec();
}

} // namespace vestra
