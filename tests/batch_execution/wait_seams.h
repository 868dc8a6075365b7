#pragma once

#include "batch_execution/eds_messages.h"
#include "platform/event_yield.h"

namespace vestra::test {

// Lets a test shorten the reply wait's unit and script the yields; both are
// restored when it goes out of scope.
struct WaitSeams {
    std::chrono::milliseconds unit = setEdsResponseUnit(std::chrono::milliseconds(60000));
    YieldHook hook = setYieldHook({});
    ~WaitSeams()
    {
        setEdsResponseUnit(unit);
        setYieldHook(hook);
    }
};

} // namespace vestra::test
