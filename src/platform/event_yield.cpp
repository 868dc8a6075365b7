#include "platform/event_yield.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace vestra {

namespace {

constexpr qint64 kYieldIntervalMs = 20;

YieldHook& hook()
{
    static YieldHook h;
    return h;
}

QElapsedTimer& sinceLastYield()
{
    static QElapsedTimer t;
    return t;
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
    sinceLastYield().start();
}

void yieldEventsIfDue()
{
    if (hook() || !sinceLastYield().isValid() || sinceLastYield().elapsed() >= kYieldIntervalMs)
        yieldEvents();
}

YieldHook setYieldHook(YieldHook h)
{
    YieldHook previous = std::move(hook());
    hook() = std::move(h);
    return previous;
}

} // namespace vestra
