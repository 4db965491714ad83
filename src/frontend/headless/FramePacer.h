#pragma once
// The headless front end's pace: frames at `fps` a second of real time,
// and between them a wait that a wake from another thread ends at once
// (Engine::FrameWake: a socket event, a control command, a posted action),
// after which the schedule goes on from the woken frame. While it lives
// it is the installed waker. Main thread; one at a time.

#include <chrono>

#include "engine/core/FrameWake.h"

namespace Frontend {

class FramePacer {
public:
    explicit FramePacer(double fps);
    ~FramePacer();
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;

    // Call after each frame: returns when the next one is due or a wake
    // came. True when woken.
    bool WaitForNextFrame();

private:
    using Clock = std::chrono::steady_clock;
    Clock::duration period;
    Clock::time_point next = Clock::now();
    Engine::FrameWaiter waiter;
};

} // namespace Frontend
