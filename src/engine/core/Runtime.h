#pragma once
// The runtime: one deterministic, single-threaded frame loop.
//
// Frame order (Frame()):
//   1 apply a scene load requested earlier (SceneManager.h);
//   2 run posted actions (Post), then deliver queued input and application
//     events in queue order: press, key, pause, focus, quit;
//   3 Start for components not yet started (also those created during
//     step 3 itself);
//   4 Update;
//   5 frame services (AddFrameService), then resume due routines;
//   6 the draw callback;
//   7 resume end-of-frame waiters;
//   8 destroy objects marked for it.
// Time: game time advances by the frame's real duration, capped at
// Time::maximumDeltaTime, times Time::timeScale; real time is unscaled.
// After a quit has been delivered (step 2) the rest of that frame and all
// later frames do nothing; the front end ends when IsQuitRequested().
//
// Press path (step 2): a press at a screen point (origin bottom-left, y up)
// is turned into a world point by Camera::main(), then goes to
//   (a) the topmost active, interactable Selectable (Button, Toggle,
//       InputField) whose rect contains the point: it is clicked;
//   (b) otherwise the topmost object whose rect contains the point and has
//       an enabled component that takes presses (overrides OnPointerDown):
//       each such component of that object gets OnPointerDown.
// Topmost = last in hierarchy order. Objects under a CanvasGroup that does
// not block raycasts are skipped; a CanvasGroup that is not interactable
// makes its buttons refuse. Input::mousePosition is the press point.
//
// One runtime exists at a time and is current from construction to
// destruction; destroying it stops every routine and destroys every object
// (OnDisable, OnDestroy), surviving ones included. Main thread only unless
// a function says otherwise.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Notification.h"
#include "engine/core/Vector.h"

namespace Engine {

class AudioBackend;
class GameObject;
class MainThreadQueue;
namespace detail {
struct RuntimeState;
struct RuntimeAccess;
} // namespace detail

// A loaded scene: its build index and name; index -1 before any load.
struct Scene {
    int buildIndex = -1;
    std::string name;
    bool IsValid() const { return buildIndex >= 0; }
    bool operator==(const Scene&) const = default;
};

enum class Key : uint8_t { Back };

class Runtime {
public:
    // Becomes the current runtime (there must be none). The runtime's
    // thread is the calling thread.
    explicit Runtime(std::shared_ptr<Clock> clock);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The current runtime, or nullptr. Any thread may read the pointer;
    // only the main thread may use it (other threads use MainQueue()).
    static Runtime* Current();

    // ---- Frames.
    // Runs one frame in the order above. Not re-entrant.
    void Frame();
    // Tests: steps whole frames of 1/fps on the ManualClock until `seconds`
    // have passed (ceil(seconds * fps) frames). Returns the frames run; stops
    // early after a quit. Requires a ManualClock.
    int Advance(double seconds, double fps = 60.0);
    // Tests: runs `count` frames of 1/fps on the ManualClock.
    int RunFrames(int count, double fps = 60.0);
    // Frames begun so far (Time::frameCount).
    int64_t frameCount() const;
    Clock& clock() const;

    // ---- Input and application events, delivered in step 2 of the next
    // frame, in the order queued.
    // A press at a screen point.
    void QueuePressAt(Vector2 screenPoint);
    // A press at the centre of the active object `objectName`. False (and
    // `error` set, e.g. "no active object \"Foo\"") when there is none now;
    // nothing is queued then. If the object is gone or inactive when the
    // press is delivered, the press is dropped with a log line.
    bool QueuePress(std::string_view objectName, std::string* error = nullptr);
    // The key goes down for one frame (Input::GetKeyDown).
    void QueueKey(Key key);
    void QueuePause(bool paused);
    void QueueFocus(bool focused);
    // OnApplicationQuit on every component, then IsQuitRequested().
    void QueueQuit();
    bool IsQuitRequested() const;

    // ---- Hooks.
    // Called in step 6 of every frame (nullptr = none).
    void SetDrawCallback(std::function<void()> draw);
    // Raised after a scene load has run its builder (step 1).
    Action<const Scene&> sceneLoaded;
    // A function run once per frame in step 5, before routines resume, in
    // the order added. Returns an id for RemoveFrameService.
    int AddFrameService(std::function<void()> service);
    // Removes a service (also from inside a service).
    void RemoveFrameService(int id);
    // Runs `action` on the main thread in step 2 of the next frame. Any
    // thread.
    void Post(std::function<void()> action);
    // The queue behind Post, for threads that may outlive the runtime.
    std::shared_ptr<MainThreadQueue> MainQueue() const;

    // ---- Objects.
    size_t RootCount() const;
    // The root at `index`, or nullptr when out of range.
    GameObject* Root(size_t index) const;

    // ---- Audio: the backend AudioSource reports to (silent by default).
    void SetAudioBackend(std::shared_ptr<AudioBackend> backend);
    AudioBackend& audio() const;

    // The runtime's (main) thread. Any thread.
    std::thread::id threadId() const;

private:
    friend struct detail::RuntimeAccess;
    void TearDownAll();
    // Kept outside the state so the main-thread check still answers while
    // the state itself is being destroyed.
    std::thread::id mainThread = std::this_thread::get_id();
    std::unique_ptr<detail::RuntimeState> state;
};

} // namespace Engine
