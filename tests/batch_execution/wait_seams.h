#pragma once

#include "batch_execution/eds_messages.h"
#include "platform/event_yield.h"

namespace vestra::test {

// Lets a test shorten the reply wait's unit and script the yields; both are
// restored when it goes out of scope. The unit starts at the program's own
// minute, which only a silent tool outlasts, however busy the machine.
struct WaitSeams {
    static constexpr std::chrono::milliseconds kFullUnit{60000};
    std::chrono::milliseconds unit = setEdsResponseUnit(kFullUnit);
    YieldHook hook = setYieldHook({});
    ~WaitSeams()
    {
        setEdsResponseUnit(unit);
        setYieldHook(hook);
    }
};

} // namespace vestra::test
