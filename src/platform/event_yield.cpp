#include "platform/event_yield.h"

#include <QCoreApplication>

namespace vestra {

namespace {
YieldHook& hook()
{
    static YieldHook h;
    return h;
}
} // namespace

void yieldEvents()
{
    if (hook()) {
        hook()();
        return;
    }
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

YieldHook setYieldHook(YieldHook h)
{
    YieldHook previous = std::move(hook());
    hook() = std::move(h);
    return previous;
}

} // namespace vestra
