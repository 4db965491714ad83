#pragma once
// Lets another thread start the next frame early. A front end waits
// between frames through a FrameWaiter (or its own window-system wait) and
// installs it as the waker; a thread that has queued something for the
// main thread (a socket event, a control command, a posted action) calls
// FrameWake::Wake(), and the next frame starts at once instead of at the
// end of the frame period. Only the wait between frames is cut short:
// frames, their order and everything in them stay on the main thread, and
// a runtime stepped by hand (the manual clock of the tests) never waits.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace Engine {

class FrameWake {
public:
    // The function Wake() calls, installed by the front end whose loop waits
    // (empty = none). Once it returns, the previous waker is no longer
    // running or called. Any thread.
    static void SetWaker(std::function<void()> waker);
    // Wakes the frame loop if it waits; otherwise its next wait returns at
    // once. Any thread; cheap, never blocks on the main thread's work.
    static void Wake();
};

// The wait of a frame loop without a window system: a condition variable.
// Wakes that come while nothing waits are kept (one is enough), so a wake
// during a frame makes the following wait return at once.
class FrameWaiter {
public:
    // Waits until `deadline` or a wake. True when woken. Main thread.
    bool WaitUntil(std::chrono::steady_clock::time_point deadline);
    // Any thread.
    void Wake();

private:
    std::mutex mutex;
    std::condition_variable woken;
    bool pending = false;
};

} // namespace Engine
