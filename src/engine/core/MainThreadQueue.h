#pragma once
// Actions that any thread posts for the main thread. The runtime runs them
// in step 2 of the next frame; a thread keeps the queue by shared_ptr, so
// posting after the runtime ended is harmless (the action is dropped).

#include <functional>
#include <mutex>
#include <vector>

namespace Engine {

class MainThreadQueue {
public:
    // Queues `action`. Any thread. Dropped once the queue is closed.
    void Post(std::function<void()> action);
    // Runs every action queued so far, in order, outside the lock; an
    // exception is logged and the next action still runs. Main thread.
    void RunAll();
    // Drops queued actions and refuses new ones. Main thread (runtime end).
    void Close();
    // Number of queued actions. Any thread.
    size_t Pending() const;

private:
    mutable std::mutex mutex;
    std::vector<std::function<void()>> queued;
    std::vector<std::function<void()>> running; // reused, so an idle frame allocates nothing
    bool closed = false;
};

} // namespace Engine
