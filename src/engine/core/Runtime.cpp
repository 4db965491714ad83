/*
 * Runs the frame loop and looks after the one current runtime: the constructor publishes it in an
 * atomic pointer, Frame() carries out the steps, and the destructor runs the teardown hooks before
 * it clears that pointer. The queue functions only append to an event list, which DeliverEvents
 * empties in the next frame, so no hook runs inside a queue call. New components pass through a
 * start queue before Update reaches them. Marked objects are destroyed as the last step, which
 * lets the passes hold raw pointers. Once a quit is delivered, Frame() returns at once.
 */
#include "engine/core/Runtime.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <exception>

#include "engine/base/Guarded.h"
#include "engine/base/Log.h"
#include "engine/core/Camera.h"
#include "engine/core/MainThread.h"
#include "engine/core/detail/RuntimeState.h"

namespace Engine {

using detail::PendingEvent;
using detail::RuntimeAccess;
using detail::RuntimeState;

namespace {

// Set in the constructor body, after the initializer list has built the state, so a thread that
// loads the pointer with acquire finds the state allocated.
std::atomic<Runtime*> currentRuntime{nullptr};

// Teardown passes at the runtime's end: a hook that keeps creating objects
// while everything dies must not keep the process from exiting.
constexpr int kTearDownPasses = 16;

bool ReadyToStart(const Component& c)
{
    return RuntimeAccess::Awoken(c) && c.isActiveAndEnabled() && !c.IsBeingDestroyed();
}

} // namespace

namespace detail {

// A null clock falls back to RealClock. manualClock is derived from the member `clock`, not from
// the moved-from parameter, so `clock` has to be initialized first. It stays null for other clock
// types, and RunFrames then refuses to run.
RuntimeState::RuntimeState(std::shared_ptr<Clock> c)
    : clock(c ? std::move(c) : std::make_shared<RealClock>()), manualClock(dynamic_cast<ManualClock*>(clock.get()))
{
    startTime = clock->Now();
    // Makes the first frame measure its duration from construction instead of from zero.
    lastNow = startTime;
}

RuntimeState* RuntimeAccess::Current()
{
    Runtime* runtime = currentRuntime.load(std::memory_order_acquire);
    return runtime ? runtime->state.get() : nullptr;
}

} // namespace detail

// ---- Construction ------------------------------------------------------------

Runtime::Runtime(std::shared_ptr<Clock> clock) : state(std::make_unique<RuntimeState>(std::move(clock)))
{
    // If another runtime is already current, the exchange fails and leaves that one in place.
    Runtime* expected = nullptr;
    const bool first = currentRuntime.compare_exchange_strong(expected, this);
    assert(first && "only one Runtime may exist at a time");
    // Keeps `first` in use when NDEBUG removes the assert.
    static_cast<void>(first);
    state->thread = mainThread;
    // The default camera belongs to no scene: it is not a root, so scene
    // loads and searches never see it.
    state->defaultCamera = RuntimeAccess::NewObject("Main Camera", this);
    state->defaultCamera->transform().localPosition = {540.0f, 960.0f, -10.0f};
    state->defaultCamera->AddComponent<Camera>();
}

// The order matters. Hooks run by TearDownAll may still use the state and the current pointer, so
// both outlive it. The queue is closed before the state goes because other threads may hold their
// own shared pointer to it.
Runtime::~Runtime()
{
    AssertMainThread();
    TearDownAll();
    state->mainQueue->Close();
    state.reset();
    Runtime* expected = this;
    currentRuntime.compare_exchange_strong(expected, nullptr);
}

// Works in passes, because a hook may create new roots while the old ones die. Each pass collects
// the trees that are not yet dying and tears them down together; a pass that leaves nothing behind
// ends the loop.
void Runtime::TearDownAll()
{
    RuntimeState& st = *state;
    for (int pass = 0; pass < kTearDownPasses && (!st.roots.empty() || st.defaultCamera); ++pass) {
        std::vector<GameObject*> trees;
        for (auto& root : st.roots) {
            if (!RuntimeAccess::Dying(*root))
                trees.push_back(root.get());
        }
        if (st.defaultCamera && !RuntimeAccess::Dying(*st.defaultCamera))
            trees.push_back(st.defaultCamera.get());
        RuntimeAccess::TearDown(st, std::move(trees), {});
    }
    // Stopped while leftover objects still exist: destroying a coroutine frame runs the
    // destructors of its locals, which may refer to those objects.
    st.routines.StopAll();
    // Whatever the hooks still created goes without hooks.
    st.roots.clear();
    st.defaultCamera.reset();
    // Both lists hold raw component pointers, which must not outlive the objects just released.
    st.updateList.clear();
    st.pendingStart.clear();
}

Runtime* Runtime::Current() { return currentRuntime.load(std::memory_order_acquire); }

// ---- Frames ------------------------------------------------------------------

namespace {

// Works out the times for this frame. With maximumDeltaTime 0.1 and timeScale 2, a 0.5 s hitch
// gives an unscaled delta of 0.5 and a game delta of min(0.5, 0.1) * 2 = 0.2.
void BeginFrameTime(RuntimeState& st)
{
    const double now = st.clock->Now();
    double real = now - st.lastNow;
    if (!(real > 0.0))
        real = 0.0;
    // Never moves back. If the clock reads 9.5 after 10, this frame lasts 0 and lastNow stays 10,
    // so a following reading of 10.2 counts as 0.2 and not 0.7.
    st.lastNow = std::max(now, st.lastNow);
    ++st.times.frame;
    st.times.unscaled = st.lastNow - st.startTime;
    st.unscaledDeltaTime = real;
    st.deltaTime = std::min(real, static_cast<double>(st.maximumDeltaTime)) * static_cast<double>(st.timeScale);
    st.times.time += st.deltaTime;
}

// Calls `hook` on every awake component of an active object, hierarchy
// order. The list is taken first: hooks may create objects (they join next
// time) but destruction is deferred, so the pointers stay valid.
template <class F>
void Broadcast(const char* hook, F&& call)
{
    for (GameObject* object : AllObjects()) {
        // The count is read again on each turn, so a component that a hook adds to this same
        // object is reached too, if it is awake.
        for (size_t i = 0; i < object->componentCount(); ++i) {
            Component* c = object->GetComponentAt(i);
            // Tested right before each call, since an earlier hook in this broadcast may have
            // deactivated or destroyed the target. Only the object's active state counts, so a
            // disabled component passes.
            if (!c || !RuntimeAccess::Awoken(*c) || !object->activeInHierarchy() || c->IsBeingDestroyed())
                continue;
            RuntimeAccess::Call(*c, hook, [&] { call(*c); });
        }
    }
}

// Presses at the object's centre, not on the object itself: only the point is handed on, so
// something else on top at that point takes the press. The world point is used directly and the
// screen point is derived from it, the reverse of DeliverPressAt.
void DeliverPressObject(RuntimeState& st, const PendingEvent& event)
{
    GameObject* object = event.object.Get();
    if (!object || !object->activeInHierarchy() || object->IsMarkedForDestroy()) {
        // Uses the name saved when the press was queued, as the object may no longer exist.
        Log::Line("Press on \"" + event.name + "\" dropped: the object is gone or inactive");
        return;
    }
    const Vector3 world = object->transform().WorldCenter();
    Camera* camera = Camera::main();
    const Vector3 screen = camera ? camera->WorldToScreenPoint(world) : world;
    RuntimeAccess::DeliverPress(st, world.xy(), {screen.x, screen.y, 0.0f});
}

// Without a main camera, screen coordinates serve as world coordinates unchanged.
void DeliverPressAt(RuntimeState& st, Vector2 screenPoint)
{
    Camera* camera = Camera::main();
    const Vector3 world = camera ? camera->ScreenToWorldPoint(screenPoint) : Vector3(screenPoint);
    RuntimeAccess::DeliverPress(st, world.xy(), screenPoint);
}

void DeliverEvent(RuntimeState& st, const PendingEvent& event)
{
    switch (event.kind) {
    case PendingEvent::Kind::PressAt: DeliverPressAt(st, event.point); break;
    case PendingEvent::Kind::PressObject: DeliverPressObject(st, event); break;
    case PendingEvent::Kind::Key: st.backDown = st.backDown || event.key == Key::Back; break;
    case PendingEvent::Kind::Pause:
        // Stored before the broadcast, so hooks that read the state see the new value. Quit does
        // the opposite: its flag is set only after the hooks have run.
        st.paused = event.flag;
        Broadcast("OnApplicationPause", [&](Component& c) { c.OnApplicationPause(event.flag); });
        break;
    case PendingEvent::Kind::Focus:
        st.focused = event.flag;
        Broadcast("OnApplicationFocus", [&](Component& c) { c.OnApplicationFocus(event.flag); });
        break;
    case PendingEvent::Kind::Quit:
        Broadcast("OnApplicationQuit", [](Component& c) { c.OnApplicationQuit(); });
        st.quitDelivered = true;
        break;
    }
}

void DeliverEvents(RuntimeState& st)
{
    // Cleared only here, so a key or press stays down from its delivery until the next frame's
    // delivery.
    st.backDown = false;
    st.pressDown = false;
    // Swapped out so that a hook may queue more (they come next frame);
    // both vectors keep their capacity, so an idle frame allocates nothing.
    st.delivering.swap(st.events);
    // Stops at a quit. With Key, Quit, Pause queued, the first two are delivered and the Pause is
    // discarded by the clear below.
    for (size_t i = 0; i < st.delivering.size() && !st.quitDelivered; ++i)
        DeliverEvent(st, st.delivering[i]);
    st.delivering.clear();
}

void RunStarts(RuntimeState& st)
{
    // By index: a Start may add components, which start in this same step.
    // Components that are not ready yet (inactive, disabled) stay queued.
    auto& list = st.pendingStart;
    // Entries that must wait are packed to the front while the loop reads ahead; kept never passes
    // i, so no unread entry is overwritten. For A (ready), B (disabled), C (ready), B moves to
    // slot 0 and the list shrinks to 1. If A's Start adds D, it lands at index 3 and is still
    // visited.
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (RuntimeAccess::Started(*c) || c->IsBeingDestroyed())
            continue;
        if (!ReadyToStart(*c)) {
            list[kept++] = c;
            continue;
        }
        // Set before the call, so a second queue entry for the same component is dropped by the
        // check above.
        RuntimeAccess::SetStarted(*c);
        RuntimeAccess::Call(*c, "Start", [c] { c->Start(); });
    }
    list.resize(kept);
}

void RunUpdates(RuntimeState& st)
{
    if (st.treeDirty)
        RuntimeAccess::RebuildUpdateList(st);
    // Objects created during Update join the list next frame; destruction
    // waits for step 8, so every pointer here stays valid.
    const size_t count = st.updateList.size();
    // The second bound covers a list that becomes shorter while an Update runs.
    for (size_t i = 0; i < count && i < st.updateList.size(); ++i) {
        Component* c = st.updateList[i];
        if (!RuntimeAccess::Started(*c) || !c->isActiveAndEnabled() || c->IsBeingDestroyed())
            continue;
        RuntimeAccess::Call(*c, "Update", [c] { c->Update(); });
    }
}

// Erasing during a pass would shift the entries under RunServices' index, so removal only empties
// `run` and the erase waits until no pass is active.
void SweepServices(RuntimeState& st)
{
    if (st.servicePasses > 0 || !st.servicesRemoved)
        return;
    std::erase_if(st.services, [](const RuntimeState::Service& s) { return !s.run; });
    st.servicesRemoved = false;
}

void RunServices(RuntimeState& st)
{
    ++st.servicePasses;
    // Fixed up front, so a service added during the pass first runs next frame. If A removes B,
    // which comes later, B's empty pointer is skipped and its entry swept at the end.
    const size_t count = st.services.size();
    for (size_t i = 0; i < count; ++i) {
        // A copy of the pointer (no allocation) keeps the function alive
        // even when it removes itself.
        std::shared_ptr<std::function<void()>> run = st.services[i].run;
        if (run && *run)
            Guarded("frame service", [&] { (*run)(); });
    }
    --st.servicePasses;
    SweepServices(st);
}

} // namespace

void Runtime::Frame()
{
    AssertMainThread();
    RuntimeState& st = *state;
    assert(!st.inFrame && "Runtime::Frame is not re-entrant");
    // Repeats the assert's condition for builds without asserts, where a nested call does nothing.
    if (st.inFrame || st.quitDelivered)
        return;
    st.inFrame = true;
    BeginFrameTime(st);
    // 1 Scene load.
    RuntimeAccess::ApplyPendingLoad(*this);
    // 2 Posted actions, then input and application events.
    st.mainQueue->RunAll();
    DeliverEvents(st);
    if (!st.quitDelivered) {
        // 3 Start, 4 Update.
        RunStarts(st);
        RunUpdates(st);
        // 5 Services, then routines.
        RunServices(st);
        // After the services, so a routine waiting on work that a service completes can resume in
        // the same frame.
        st.routines.ResumeDue();
        // 6 Draw.
        if (st.draw)
            Guarded("draw callback", [&] { st.draw(); });
        // 7 End-of-frame waiters.
        st.routines.ResumeEndOfFrame();
        // 8 Deferred destruction.
        RuntimeAccess::DestroyMarked(st);
    }
    // Outside the block above, so it also happens in the frame that delivers the quit.
    st.routines.Compact();
    st.inFrame = false;
}

int Runtime::Advance(double seconds, double fps)
{
    // Written as negated comparisons so that NaN is refused as well.
    if (!(fps > 0.0) || !(seconds > 0.0))
        return 0;
    // A hair below the product so that 0.5 s at 60 fps is 30 frames, not 31.
    const double frames = std::ceil(seconds * fps - 1e-9);
    // Converting a double beyond int's range is undefined, so the count is capped before the cast.
    if (frames > static_cast<double>(INT32_MAX))
        return RunFrames(INT32_MAX, fps);
    return RunFrames(static_cast<int>(frames), fps);
}

int Runtime::RunFrames(int count, double fps)
{
    RuntimeState& st = *state;
    assert(st.manualClock && "Advance and RunFrames need a ManualClock");
    if (!st.manualClock || !(fps > 0.0))
        return 0;
    int run = 0;
    // The frame that delivers a quit is counted: with a quit already queued, RunFrames(10) returns
    // 1.
    for (; run < count && !st.quitDelivered; ++run) {
        st.manualClock->Advance(1.0 / fps);
        Frame();
    }
    return run;
}

int64_t Runtime::frameCount() const { return state->times.frame; }

Clock& Runtime::clock() const { return *state->clock; }

// ---- Input and application events -------------------------------------------

void Runtime::QueuePressAt(Vector2 screenPoint)
{
    AssertMainThread();
    PendingEvent event;
    event.kind = PendingEvent::Kind::PressAt;
    event.point = screenPoint;
    state->events.push_back(std::move(event));
}

bool Runtime::QueuePress(std::string_view objectName, std::string* error)
{
    AssertMainThread();
    GameObject* object = GameObject::Find(objectName);
    if (!object) {
        if (error)
            *error = "no active object \"" + std::string(objectName) + "\"";
        return false;
    }
    PendingEvent event;
    event.kind = PendingEvent::Kind::PressObject;
    event.name = std::string(objectName);
    event.object = object;
    state->events.push_back(std::move(event));
    return true;
}

void Runtime::QueueKey(Key key)
{
    AssertMainThread();
    PendingEvent event;
    event.kind = PendingEvent::Kind::Key;
    event.key = key;
    state->events.push_back(std::move(event));
}

void Runtime::QueuePause(bool paused)
{
    AssertMainThread();
    PendingEvent event;
    event.kind = PendingEvent::Kind::Pause;
    event.flag = paused;
    state->events.push_back(std::move(event));
}

void Runtime::QueueFocus(bool focused)
{
    AssertMainThread();
    PendingEvent event;
    event.kind = PendingEvent::Kind::Focus;
    event.flag = focused;
    state->events.push_back(std::move(event));
}

void Runtime::QueueQuit()
{
    AssertMainThread();
    PendingEvent event;
    event.kind = PendingEvent::Kind::Quit;
    state->events.push_back(std::move(event));
}

bool Runtime::IsQuitRequested() const { return state->quitDelivered; }

// ---- Hooks -------------------------------------------------------------------

void Runtime::SetDrawCallback(std::function<void()> draw)
{
    AssertMainThread();
    state->draw = std::move(draw);
}

int Runtime::AddFrameService(std::function<void()> service)
{
    AssertMainThread();
    // Each call takes a new number, so a late RemoveFrameService with an old id does not hit a
    // newer service.
    const int id = state->nextServiceId++;
    state->services.push_back({id, std::make_shared<std::function<void()>>(std::move(service))});
    return id;
}

void Runtime::RemoveFrameService(int id)
{
    AssertMainThread();
    for (auto& service : state->services) {
        if (service.id == id && service.run) {
            service.run.reset();
            state->servicesRemoved = true;
        }
    }
    SweepServices(*state);
}

void Runtime::Post(std::function<void()> action) { state->mainQueue->Post(std::move(action)); }

std::shared_ptr<MainThreadQueue> Runtime::MainQueue() const { return state->mainQueue; }

// ---- Objects and audio -------------------------------------------------------

size_t Runtime::RootCount() const { return state->roots.size(); }

GameObject* Runtime::Root(size_t index) const
{
    return index < state->roots.size() ? state->roots[index].get() : nullptr;
}

void Runtime::SetAudioBackend(std::shared_ptr<AudioBackend> backend)
{
    AssertMainThread();
    // Null is replaced by a plain AudioBackend, because audio() dereferences the pointer without a
    // check.
    state->audio = backend ? std::move(backend) : std::make_shared<AudioBackend>();
}

AudioBackend& Runtime::audio() const { return *state->audio; }

std::thread::id Runtime::threadId() const { return mainThread; }

} // namespace Engine
