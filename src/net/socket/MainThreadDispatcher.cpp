/*
 * Creates the dispatcher component on demand and registers it in a shared slot from Awake to
 * OnDestroy; Enqueue bypasses that slot and posts straight to the current runtime.
 */
#include "net/socket/MainThreadDispatcher.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace SocketIO {

MainThreadDispatcher& MainThreadDispatcher::Instance()
{
    if (MainThreadDispatcher* live = instance.Get())
        return *live;
    Engine::GameObject* object = Engine::GameObject::Create("MainThreadDispatcher");
    Engine::DontDestroyOnLoad(object);
    return *object->AddComponent<MainThreadDispatcher>();
}

void MainThreadDispatcher::Enqueue(std::function<void()> action)
{
    if (Engine::Runtime* runtime = Engine::Runtime::Current())
        runtime->Post(std::move(action));
}

void MainThreadDispatcher::Awake() { instance.Set(this); }

// Conditional on this, so destroying one dispatcher does not unregister another that holds the
// slot.
void MainThreadDispatcher::OnDestroy() { instance.ClearIf(this); }

} // namespace SocketIO
