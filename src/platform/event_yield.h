#pragma once

#include <functional>

namespace vestra {

// Lets pending window events run during long work on the user-interface thread.
void yieldEvents();

// For loops over many rows: yields only when some 20 ms have passed since the
// last yield, so that a row costs a clock reading instead of a pass of the
// event loop, while an abort is still seen within a fraction of a second.
// With a hook installed every call yields, so that tests script a fixed
// sequence.
void yieldEventsIfDue();
// Whether yieldEventsIfDue() would yield now: a loop that holds something a
// window event must not meet (an open read) lets it go first.
bool yieldDue();

// Replaces what yieldEvents() does (tests count or script the yields);
// returns the previous hook. An empty hook restores the default.
using YieldHook = std::function<void()>;
YieldHook setYieldHook(YieldHook hook);

// How many yieldEvents() calls of this thread are running: whatever runs at a
// greater depth than a piece of work runs inside that work's yields, in the
// window events it let through.
int yieldDepth();

} // namespace vestra
