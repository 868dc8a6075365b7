#pragma once

#include <QScreen>
#include <QWidget>

namespace vestra {

// Centres a window on the available area of its screen. Stands in for the
// shared CenterForm until that lands in foundation/utilities.h.
inline void centreOnScreen(QWidget& form)
{
    const QScreen* screen = form.screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = form.frameGeometry().size();
    form.move(area.left() + qMax(0, (area.width() - size.width()) / 2),
              area.top() + qMax(0, (area.height() - size.height()) / 2));
}

} // namespace vestra
