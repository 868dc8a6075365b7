#pragma once

#include <functional>

namespace vestra {

// Lets pending window events run during long work on the user-interface thread.
void yieldEvents();

// Replaces what yieldEvents() does (tests count or script the yields);
// returns the previous hook. An empty hook restores the default.
using YieldHook = std::function<void()>;
YieldHook setYieldHook(YieldHook hook);

} // namespace vestra
