/*
 * Shows the pointer through Qt's application-wide override cursor, keeping at most one override on
 * its stack. Without a GUI application every function does nothing.
 */
#include "platform/mouse_pointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace vestra {

static bool haveGui()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

static void showShape(std::optional<Qt::CursorShape> shape)
{
    // Every override is popped first, so repeated calls never stack up overrides that one restore
    // could not undo.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    if (shape)
        QGuiApplication::setOverrideCursor(QCursor(*shape));
}

void SetMousePointer(MousePointer kind)
{
    if (!haveGui())
        return;
    showShape(kind == MousePointer::Hourglass ? std::optional(Qt::WaitCursor) : std::nullopt);
}

void ResetMousePointer()
{
    if (haveGui())
        showShape(std::nullopt);
}

MousePointer currentMousePointer()
{
    if (!haveGui() || !QGuiApplication::overrideCursor())
        return MousePointer::Default;
    return QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor ? MousePointer::Hourglass
                                                                          : MousePointer::Default;
}

PointerKeeper::PointerKeeper()
{
    if (!haveGui())
        return;
    // m_previous stays empty when no override is set, and the destructor then brings back the
    // default pointer.
    if (const QCursor* c = QGuiApplication::overrideCursor())
        m_previous = c->shape();
    showShape(Qt::WaitCursor);
}

PointerKeeper::~PointerKeeper()
{
    if (haveGui())
        showShape(m_previous);
}

} // namespace vestra
