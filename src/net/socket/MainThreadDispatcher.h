#pragma once
// MainThreadDispatcher: the persistent scene object "MainThreadDispatcher"
// through which other threads hand actions to the main thread. The actions
// are the runtime's posted actions: they run in step 2 of the next frame,
// in the order queued, outside the queue's lock.

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"

namespace SocketIO {

class MainThreadDispatcher final : public Engine::Component {
public:
    // The dispatcher; its object is created on first use and kept across
    // scene loads. Main thread, with a current runtime.
    static MainThreadDispatcher& Instance();
    // Queues `action` for the main thread; dropped when no runtime exists.
    // Any thread, while the runtime lives.
    static void Enqueue(std::function<void()> action);

    void Awake() override;
    void OnDestroy() override;

private:
    static inline Engine::InstanceSlot<MainThreadDispatcher> instance{"MainThreadDispatcher"};
};

} // namespace SocketIO
