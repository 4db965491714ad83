#include "engine/core/FrameWake.h"

#include <utility>

namespace Engine {

namespace {

// Function-local, so no static-initialisation order applies.
struct WakerSlot {
    std::mutex mutex;
    std::function<void()> waker;
};

WakerSlot& Slot()
{
    static WakerSlot slot;
    return slot;
}

} // namespace

void FrameWake::SetWaker(std::function<void()> waker)
{
    WakerSlot& slot = Slot();
    std::lock_guard lock(slot.mutex);
    slot.waker = std::move(waker);
}

void FrameWake::Wake()
{
    // Called under the lock, so that SetWaker(nullptr) returning means the
    // front end's waker is done with (it may be destroyed right after).
    WakerSlot& slot = Slot();
    std::lock_guard lock(slot.mutex);
    if (slot.waker)
        slot.waker();
}

bool FrameWaiter::WaitUntil(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(mutex);
    const bool wake = woken.wait_until(lock, deadline, [this] { return pending; });
    pending = false;
    return wake;
}

void FrameWaiter::Wake()
{
    {
        std::lock_guard lock(mutex);
        if (pending)
            return;
        pending = true;
    }
    woken.notify_one();
}

} // namespace Engine
