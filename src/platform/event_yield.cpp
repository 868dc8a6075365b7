/*
 * Lets window events run during long work, or calls a test's hook instead. A per-thread depth
 * counts the running yields, and a clock restarted after each real pass lets yieldEventsIfDue skip
 * calls within 20 ms.
 */
#include "platform/event_yield.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>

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

thread_local int depth = 0;

} // namespace

void yieldEvents()
{
    ++depth;
    const auto leave = qScopeGuard([] { --depth; });
    if (hook()) {
        hook()();
        return;
    }
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Restarted only after a real pass; an unstarted clock makes the next check due.
    sinceLastYield().start();
}

int yieldDepth()
{
    return depth;
}

bool yieldDue()
{
    return hook() || !sinceLastYield().isValid() || sinceLastYield().elapsed() >= kYieldIntervalMs;
}

void yieldEventsIfDue()
{
    if (yieldDue())
        yieldEvents();
}

YieldHook setYieldHook(YieldHook h)
{
    YieldHook previous = std::move(hook());
    hook() = std::move(h);
    return previous;
}

} // namespace vestra
