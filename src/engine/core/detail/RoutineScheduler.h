#pragma once
// Engine internals: the routine table of a runtime. Not for game code.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Routine.h"

namespace Engine {
class Component;
}

namespace Engine::detail {

// The frame values the scheduler reads; owned by the runtime.
struct FrameTimes {
    int64_t frame = 0;
    double time = 0.0;     // game time
    double unscaled = 0.0; // real time of the frame
};

enum class WaitKind : uint8_t { None, NextFrame, GameSeconds, RealSeconds, EndOfFrame, Predicate, Routine };
enum class RoutineStatus : uint8_t { Created, Active, Finished, Stopped };

struct RoutineState : std::enable_shared_from_this<RoutineState> {
    std::coroutine_handle<> frame;
    Component* owner = nullptr;
    std::shared_ptr<void> keepAlive; // a lambda coroutine's closure
    RoutineStatus status = RoutineStatus::Created;
    bool running = false;       // on the call stack right now
    bool stopRequested = false; // stop at the next suspension

    WaitKind wait = WaitKind::None;
    int64_t waitFrame = 0;
    double due = 0.0;
    uint64_t epoch = 0;
    std::function<bool()> predicate; // resume when it answers `resumeWhen`
    bool resumeWhen = true;
    std::weak_ptr<RoutineState> awaited;
    std::vector<std::weak_ptr<RoutineState>> waiters;
};

class RoutineScheduler {
public:
    explicit RoutineScheduler(const FrameTimes& frameTimes) : times(frameTimes) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs `routine` on `owner` up to its first wait.
    RoutineHandle Start(Component* owner, Routine routine, std::shared_ptr<void> keepAlive);
    void Stop(const std::shared_ptr<RoutineState>& state);
    // Stops every routine whose owner matches.
    void StopWhere(const std::function<bool(const Component&)>& match);
    void StopOwner(const Component* owner);
    void StopAll();

    // Step 5 and step 7 of a frame.
    void ResumeDue();
    void ResumeEndOfFrame();
    // Drops ended routines from the table (between steps only).
    void Compact();
    size_t Count() const { return states.size(); }

    // Registration of waits, from the promise's await_transform.
    RoutineAwaiter WaitNextFrame(RoutineState& s);
    RoutineAwaiter WaitSeconds(RoutineState& s, double seconds, bool realtime);
    RoutineAwaiter WaitEndOfFrame(RoutineState& s);
    RoutineAwaiter WaitPredicate(RoutineState& s, std::function<bool()> predicate, bool resumeWhen);
    RoutineAwaiter WaitRoutine(RoutineState& s, const std::shared_ptr<RoutineState>& other);
    RoutineAwaiter WaitChild(RoutineState& s, Routine child);

    static RoutineScheduler* Current();
    static const std::shared_ptr<RoutineState>& StateOf(const RoutineHandle& handle) { return handle.state; }
    static RoutineHandle HandleOf(std::shared_ptr<RoutineState> state) { return RoutineHandle(std::move(state)); }
    static void LogException();

private:
    void Resume(RoutineState& s);
    void End(RoutineState& s, RoutineStatus status);
    bool Due(RoutineState& s);

    const FrameTimes& times;
    std::vector<std::shared_ptr<RoutineState>> states;
    uint64_t endOfFrameEpoch = 1;
    int scanning = 0;
};

} // namespace Engine::detail
