#pragma once

#include <QEvent>
#include <QFocusEvent>

namespace vestra {

// Whether an event is the user leaving a field for another control: a focus
// loss, but not to a popup (a combo's own list) or to another window (a box
// shown by a check).
inline bool isFieldLeave(const QEvent* event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

} // namespace vestra
