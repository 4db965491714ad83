#pragma once
// Drives a runtime on its manual clock while real work (a socket, an HTTP
// transfer) happens outside it: frames of 1/60 s of game time, each followed
// by a short real pause, until a condition holds or a real-time bound runs
// out. Never a fixed sleep: the loop ends as soon as the condition holds.

#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/Runtime.h"

namespace TestSupport {

// True when `condition` held within `seconds` of real time.
inline bool RunFramesUntil(Engine::Runtime& runtime, const std::function<bool()>& condition, double seconds = 10.0)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        runtime.RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace TestSupport
