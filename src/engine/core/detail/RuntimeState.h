#pragma once
// Engine internals: the state behind Runtime and the lifecycle operations
// the object classes share. Not for game code.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/AudioBackend.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifetime.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Runtime.h"
#include "engine/core/detail/RoutineScheduler.h"

namespace Engine::detail {

struct PendingEvent {
    enum class Kind : uint8_t { PressAt, PressObject, Key, Pause, Focus, Quit };
    Kind kind = Kind::PressAt;
    Vector2 point;
    std::string name;
    WeakRef<GameObject> object;
    Key key = Key::Back;
    bool flag = false;
};

struct SceneEntry {
    int buildIndex = 0;
    std::string name;
    std::function<void()> builder;
};

struct RuntimeState {
    explicit RuntimeState(std::shared_ptr<Clock> c);

    std::shared_ptr<Clock> clock;
    ManualClock* manualClock = nullptr;
    std::thread::id thread = std::this_thread::get_id();

    // Time.
    FrameTimes times;
    double startTime = 0.0;
    double lastNow = 0.0;
    double deltaTime = 0.0;
    double unscaledDeltaTime = 0.0;
    float timeScale = 1.0f;
    float maximumDeltaTime = 1.0f / 3.0f;
    int screenWidth = 1080;
    int screenHeight = 1920;
    bool inFrame = false;

    // Objects.
    std::vector<std::unique_ptr<GameObject>> roots;
    std::unique_ptr<GameObject> defaultCamera;
    std::vector<Component*> updateList;
    bool treeDirty = true;
    std::vector<Component*> pendingStart;
    bool destroyRequested = false;
    int deferDepth = 0;
    std::vector<Component*> deferred;

    // Scenes.
    std::vector<SceneEntry> scenes;
    int pendingLoad = -1;
    Scene active;

    // Input and application events.
    std::vector<PendingEvent> events;
    std::vector<PendingEvent> delivering;
    bool backDown = false;
    bool pressDown = false;
    Vector3 mousePosition;
    bool pressFellThrough = false;
    bool focused = true;
    bool paused = false;
    bool quitDelivered = false;

    // Hooks and services.
    std::function<void()> draw;
    // Held by shared_ptr so a service that adds another (the vector grows)
    // is not moved while it runs; removed entries are nulled and swept
    // after the pass.
    struct Service {
        int id = 0;
        std::shared_ptr<std::function<void()>> run;
    };
    std::vector<Service> services;
    int nextServiceId = 1;
    int servicePasses = 0;
    bool servicesRemoved = false;
    std::shared_ptr<MainThreadQueue> mainQueue = std::make_shared<MainThreadQueue>();
    std::shared_ptr<AudioBackend> audio = std::make_shared<AudioBackend>();

    RoutineScheduler routines{times};
};

// Privileged access for the engine's own classes.
struct RuntimeAccess {
    static RuntimeState* Current();
    static RuntimeState& Of(Runtime& runtime) { return *runtime.state; }

    // Brings a component's Awake/OnEnable/OnDisable state in line with its
    // enabled flag and its object's activity.
    static void Sync(Component& component);
    // Recomputes activity under `object` and applies it (routines stopped
    // and OnDisable for what went inactive; Awake/OnEnable for what became
    // active), hierarchy order.
    static void ApplyActivity(GameObject& object);
    // Runs a hook, logging an exception as "Exception in <hook> of <obj>".
    template <class F>
    static void Call(Component& component, const char* hook, F&& f);
    static void LogHookException(const Component& component, const char* hook);

    // Destruction: stops routines, OnDisable, OnDestroy, then frees.
    static void TearDown(RuntimeState& st, std::vector<GameObject*> trees, std::vector<Component*> singles);
    static void DestroyMarked(RuntimeState& st);
    static void RebuildUpdateList(RuntimeState& st);
    // Step 1: runs a requested scene load (SceneManager.cpp).
    static void ApplyPendingLoad(Runtime& runtime);
    // Step 2: a press at a world point; `screen` is where it was on the
    // screen (Input::mousePosition). Press path in detail/PressPath.cpp.
    static void DeliverPress(RuntimeState& st, Vector2 world, Vector3 screen);
    static void AppendPreOrder(GameObject& object, std::vector<GameObject*>& out);

    // Fields of the object classes.
    static std::vector<std::unique_ptr<GameObject>>& Children(GameObject& o) { return o.children; }
    static std::vector<std::unique_ptr<Component>>& Components(GameObject& o) { return o.components; }
    static bool& Dying(GameObject& o) { return o.dying; }
    static bool& Dying(Component& c) { return c.dying; }
    static bool& Marked(GameObject& o) { return o.markedForDestroy; }
    static bool& Marked(Component& c) { return c.markedForDestroy; }
    static bool& Survives(GameObject& o) { return o.dontDestroyOnLoad; }
    static bool Started(const Component& c) { return c.started; }
    static void SetStarted(Component& c) { c.started = true; }
    static bool Awoken(const Component& c) { return c.awoken; }
    static int& RoutineCount(Component& c) { return c.routineCount; }
    static std::unique_ptr<GameObject> NewObject(std::string name, Runtime* runtime);
    static void SetActiveFlagOnly(GameObject& o, bool value)
    {
        o.activeFlag = value;
        o.activeInTree = value && (!o.parentObject || o.parentObject->activeInTree);
    }
    static Component* AttachDeferred(GameObject& o, std::unique_ptr<Component> c)
    {
        return o.Attach(std::move(c), true);
    }
    static void FinishDeferred(Component& c) { c.owner->FinishAttach(&c); }
    static bool EnableCalled(const Component& c) { return c.enableCalled; }
    static Runtime* RuntimeOf(const GameObject& o) { return o.runtime; }
    static CloneMap& Objects(CloneMap& m, const GameObject* a, GameObject* b)
    {
        m.objects.emplace_back(a, b);
        return m;
    }
    static void AddPair(CloneMap& m, const Component* a, Component* b) { m.componentPairs.emplace_back(a, b); }
};

template <class F>
void RuntimeAccess::Call(Component& component, const char* hook, F&& f)
{
    try {
        f();
    } catch (...) {
        LogHookException(component, hook);
    }
}

} // namespace Engine::detail
