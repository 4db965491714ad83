/*
 * Runs coroutines frame by frame. A co_await in a routine goes through await_transform to the
 * scheduler of the current runtime, which either lets the routine go on at once or notes in its
 * state what it waits for. ResumeDue and ResumeEndOfFrame later scan the list and resume the
 * routines whose wait is over. A started routine ends through End, which destroys the frame and
 * then resumes or stops the routines waiting for it. Ended states stay listed until Compact
 * removes them, so a scan can rely on its indices.
 */
#include "engine/core/Routine.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <string>

#include "engine/base/Guarded.h"
#include "engine/base/Log.h"
#include "engine/core/detail/RoutineScheduler.h"
#include "engine/core/detail/RuntimeState.h"

namespace Engine {

using detail::RoutineScheduler;
using detail::RoutineState;
using detail::RoutineStatus;
using detail::WaitKind;

// ---- Routine and its promise -------------------------------------------------

Routine& Routine::operator=(Routine&& other) noexcept
{
    // Without this check a self-move would destroy the frame it is meant to keep.
    if (this != &other) {
        if (frame)
            frame.destroy();
        // Leaves the source empty, so that just one Routine destroys the frame.
        frame = std::exchange(other.frame, {});
    }
    return *this;
}

Routine::~Routine()
{
    // Start takes the frame out, so a frame still held here belongs to a routine that was not
    // started.
    if (frame)
        frame.destroy();
}

void Routine::promise_type::unhandled_exception() noexcept { RoutineScheduler::LogException(); }

namespace {

// The scheduler of the running routine; a routine only ever runs under the
// current runtime.
RoutineScheduler* SchedulerFor(const RoutineState* state)
{
    // With assertions compiled out, a null state falls through and the co_await continues without
    // waiting.
    assert(state && "co_await in a routine that was not started with StartCoroutine");
    if (!state)
        return nullptr;
    return RoutineScheduler::Current();
}

// A routine already asked to stop registers nothing: it suspends and is
// destroyed there.
bool StopsHere(const RoutineState* state) { return state && state->stopRequested; }

} // namespace

namespace {

// Registers a wait unless the routine was already asked to stop: then it
// registers nothing, suspends, and is destroyed there.
template <class F>
RoutineAwaiter Await(RoutineState* state, F registerWait)
{
    RoutineScheduler* scheduler = SchedulerFor(state);
    if (!scheduler)
        return RoutineAwaiter{true};
    // After the suspension control returns to Resume, which sees the stop request and ends the
    // routine.
    if (StopsHere(state))
        return RoutineAwaiter{false};
    return registerWait(*scheduler, *state);
}

} // namespace

RoutineAwaiter Routine::promise_type::await_transform(NextFrame)
{
    return Await(state, [](RoutineScheduler& sch, RoutineState& s) { return sch.WaitNextFrame(s); });
}

RoutineAwaiter Routine::promise_type::await_transform(WaitForSeconds wait)
{
    return Await(state,
                 [&](RoutineScheduler& sch, RoutineState& s) { return sch.WaitSeconds(s, wait.seconds, false); });
}

RoutineAwaiter Routine::promise_type::await_transform(WaitForSecondsRealtime wait)
{
    return Await(state, [&](RoutineScheduler& sch, RoutineState& s) { return sch.WaitSeconds(s, wait.seconds, true); });
}

RoutineAwaiter Routine::promise_type::await_transform(WaitForEndOfFrame)
{
    return Await(state, [](RoutineScheduler& sch, RoutineState& s) { return sch.WaitEndOfFrame(s); });
}

RoutineAwaiter Routine::promise_type::await_transform(WaitUntil wait)
{
    return Await(state, [&](RoutineScheduler& sch, RoutineState& s) {
        return sch.WaitPredicate(s, std::move(wait.predicate), true);
    });
}

RoutineAwaiter Routine::promise_type::await_transform(WaitWhile wait)
{
    return Await(state, [&](RoutineScheduler& sch, RoutineState& s) {
        // Passing false as resumeWhen turns the test round: the routine goes on at the first check
        // that returns false.
        return sch.WaitPredicate(s, std::move(wait.predicate), false);
    });
}

RoutineAwaiter Routine::promise_type::await_transform(WaitForDone wait)
{
    return Await(state, [&](RoutineScheduler& sch, RoutineState& s) {
        return sch.WaitPredicate(s, std::move(wait.isDone), true);
    });
}

RoutineAwaiter Routine::promise_type::await_transform(const RoutineHandle& other)
{
    return Await(state, [&](RoutineScheduler& sch, RoutineState& s) {
        return sch.WaitRoutine(s, RoutineScheduler::StateOf(other));
    });
}

RoutineAwaiter Routine::promise_type::await_transform(Routine&& child)
{
    return Await(state, [&](RoutineScheduler& sch, RoutineState& s) { return sch.WaitChild(s, std::move(child)); });
}

// ---- Handle ----------------------------------------------------------------------

bool RoutineHandle::IsRunning() const { return state && state->status == RoutineStatus::Active; }

// An empty handle answers false here as it does in IsRunning and IsStopped, so "not running" alone
// does not mean finished.
bool RoutineHandle::IsFinished() const { return state && state->status == RoutineStatus::Finished; }

bool RoutineHandle::IsStopped() const { return state && state->status == RoutineStatus::Stopped; }

// ---- Scheduler -------------------------------------------------------------------

namespace detail {

namespace {

// Frame durations are summed in floating point; a microsecond of tolerance
// keeps "30 frames of 1/60 s" from landing a hair short of 0.5 s.
constexpr double kDueTolerance = 1e-6;

} // namespace

RoutineScheduler::~RoutineScheduler() { StopAll(); }

RoutineScheduler* RoutineScheduler::Current()
{
    RuntimeState* st = RuntimeAccess::Current();
    return st ? &st->routines : nullptr;
}

void RoutineScheduler::LogException() { LogExceptionInFlight("routine"); }

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine, std::shared_ptr<void> keepAlive)
{
    // An empty or already started Routine has no frame and yields an empty handle.
    if (!routine.frame)
        return {};
    auto state = std::make_shared<RoutineState>();
    state->frame = std::exchange(routine.frame, {});
    // The promise needs its state before the first resume, because await_transform reads it to
    // register a wait. The pointer is raw; the shared pointers in the list keep the state alive
    // while the routine is active.
    std::coroutine_handle<Routine::promise_type>::from_address(state->frame.address()).promise().state = state.get();
    state->owner = owner;
    state->keepAlive = std::move(keepAlive);
    state->status = RoutineStatus::Active;
    if (owner)
        ++RuntimeAccess::RoutineCount(*owner);
    // Listed before it runs, so that stop calls made from within the body can find it.
    states.push_back(state);
    // The body runs right here up to its first wait, so the returned handle may already be
    // finished.
    Resume(*state);
    return RoutineHandle(std::move(state));
}

void RoutineScheduler::Resume(RoutineState& s)
{
    // Tells Stop that the frame is on the call stack and must not be destroyed yet.
    s.running = true;
    // The old wait is cleared before resuming, since the body may register its next one during the
    // call.
    s.wait = WaitKind::None;
    s.predicate = nullptr;
    s.frame.resume();
    s.running = false;
    // Completion is tested first: a routine that was asked to stop but reached its end counts as
    // Finished.
    if (s.frame.done())
        End(s, RoutineStatus::Finished);
    else if (s.stopRequested)
        End(s, RoutineStatus::Stopped);
}

void RoutineScheduler::End(RoutineState& s, RoutineStatus status)
{
    // Makes a repeated or re-entrant end do nothing, so the owner's count drops only once.
    if (s.status != RoutineStatus::Active)
        return;
    s.status = status;
    s.wait = WaitKind::None;
    std::coroutine_handle<> frame = std::exchange(s.frame, {});
    if (Component* owner = std::exchange(s.owner, nullptr))
        --RuntimeAccess::RoutineCount(*owner);
    // Moved into locals so that code run by the destructors below finds nothing left to release or
    // wake in this state.
    auto waiters = std::move(s.waiters);
    auto keep = std::move(s.keepAlive);
    auto predicate = std::move(s.predicate);
    // Destroying the frame runs the destructors of its locals, which may
    // call back into the engine; the state is already consistent.
    if (frame)
        frame.destroy();
    // Released after the frame, whose locals may still use the object it keeps alive.
    keep.reset();
    predicate = nullptr;
    for (auto& weak : waiters) {
        auto waiter = weak.lock();
        // A waiter may have ended or moved on to another wait since it was added; only one still
        // waiting for this very routine is touched.
        if (!waiter || waiter->status != RoutineStatus::Active || waiter->wait != WaitKind::Routine)
            continue;
        if (waiter->awaited.lock().get() != &s)
            continue;
        // Waiters are resumed inside this call, in the order they registered. A stop spreads
        // instead: if A awaits B and B is stopped, A is stopped too.
        if (status == RoutineStatus::Finished)
            Resume(*waiter);
        else
            Stop(waiter);
    }
}

void RoutineScheduler::Stop(const std::shared_ptr<RoutineState>& state)
{
    if (!state || state->status != RoutineStatus::Active)
        return;
    if (state->running) {
        // Destroying a frame that is on the call stack is undefined
        // behaviour: it runs on to its next wait and ends there.
        state->stopRequested = true;
        return;
    }
    End(*state, RoutineStatus::Stopped);
}

void RoutineScheduler::StopWhere(const std::function<bool(const Component&)>& match)
{
    // The size is read again on each pass and the state is held by a copy, because stopping runs
    // destructors that may start routines and make the vector reallocate.
    for (size_t i = 0; i < states.size(); ++i) {
        std::shared_ptr<RoutineState> s = states[i];
        if (s->status == RoutineStatus::Active && s->owner && match(*s->owner))
            Stop(s);
    }
}

void RoutineScheduler::StopOwner(const Component* owner)
{
    for (size_t i = 0; i < states.size(); ++i) {
        std::shared_ptr<RoutineState> s = states[i];
        // A null owner selects the routines that were started without one.
        if (s->status == RoutineStatus::Active && s->owner == owner)
            Stop(s);
    }
}

void RoutineScheduler::StopAll()
{
    // Routines started by destructors during the loop are reached as well. One that is running now
    // is only marked, and ends at its next wait.
    for (size_t i = 0; i < states.size(); ++i) {
        std::shared_ptr<RoutineState> s = states[i];
        Stop(s);
    }
}

bool RoutineScheduler::Due(RoutineState& s)
{
    switch (s.wait) {
    // The strict comparison holds a routine back until a later frame than the one in which it
    // began to wait.
    case WaitKind::NextFrame: return times.frame > s.waitFrame;
    // A wait of 0.5 s begun at time 2.0 is due at 2.5; a frame at 2.4999995 already counts thanks
    // to the tolerance.
    case WaitKind::GameSeconds: return times.frame > s.waitFrame && times.time + kDueTolerance >= s.due;
    case WaitKind::RealSeconds: return times.frame > s.waitFrame && times.unscaled + kDueTolerance >= s.due;
    case WaitKind::Predicate: try { return s.predicate && s.predicate() == s.resumeWhen;
        } catch (...) {
            // The predicate belongs to the routine: its exception ends it.
            LogException();
            // Ends as Finished, not Stopped, so routines awaiting this one go on.
            End(s, RoutineStatus::Finished);
            return false;
        }
    // Waits for another routine are resumed from End, and end-of-frame waits from
    // ResumeEndOfFrame.
    default: return false;
    }
}

void RoutineScheduler::ResumeDue()
{
    // While this is above zero Compact does nothing, so indices and the raw pointers below stay
    // valid even when resumed code calls it. It is a counter so that nested scans work.
    ++scanning;
    // Routines started during this step already ran to their first wait;
    // they are looked at from the next frame on.
    const size_t count = states.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineState* s = states[i].get();
        if (s->status != RoutineStatus::Active || s->running)
            continue;
        // The status is tested again because the predicate called by Due may itself have stopped
        // the routine.
        if (!Due(*s) || s->status != RoutineStatus::Active)
            continue;
        Resume(*s);
    }
    --scanning;
}

void RoutineScheduler::ResumeEndOfFrame()
{
    ++scanning;
    // Waits registered from here on carry the next epoch. With the counter at 5, current is 5, and
    // a routine that waits again during this pass stores 6 and is left for the next one.
    const uint64_t current = endOfFrameEpoch++;
    const size_t count = states.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineState* s = states[i].get();
        if (s->status != RoutineStatus::Active || s->running || s->wait != WaitKind::EndOfFrame)
            continue;
        if (s->epoch > current)
            continue;
        Resume(*s);
    }
    --scanning;
}

void RoutineScheduler::Compact()
{
    if (scanning > 0)
        return;
    // Only the list's reference is dropped; a handle to an ended routine can still report how it
    // ended.
    std::erase_if(states, [](const std::shared_ptr<RoutineState>& s) { return s->status != RoutineStatus::Active; });
}

RoutineAwaiter RoutineScheduler::WaitNextFrame(RoutineState& s)
{
    s.wait = WaitKind::NextFrame;
    s.waitFrame = times.frame;
    return RoutineAwaiter{false};
}

RoutineAwaiter RoutineScheduler::WaitSeconds(RoutineState& s, double seconds, bool realtime)
{
    if (!(seconds > 0.0))
        seconds = 0.0; // negative and NaN waits: next frame
    s.wait = realtime ? WaitKind::RealSeconds : WaitKind::GameSeconds;
    s.waitFrame = times.frame;
    // The due time is fixed on the clock chosen here, and Due must compare it with the same one.
    s.due = (realtime ? times.unscaled : times.time) + seconds;
    return RoutineAwaiter{false};
}

RoutineAwaiter RoutineScheduler::WaitEndOfFrame(RoutineState& s)
{
    s.wait = WaitKind::EndOfFrame;
    s.epoch = endOfFrameEpoch;
    return RoutineAwaiter{false};
}

RoutineAwaiter RoutineScheduler::WaitPredicate(RoutineState& s, std::function<bool()> predicate, bool resumeWhen)
{
    // An exception here propagates into the routine body, which ends it.
    if (!predicate || predicate() == resumeWhen)
        return RoutineAwaiter{true};
    s.wait = WaitKind::Predicate;
    s.predicate = std::move(predicate);
    s.resumeWhen = resumeWhen;
    return RoutineAwaiter{false};
}

RoutineAwaiter RoutineScheduler::WaitRoutine(RoutineState& s, const std::shared_ptr<RoutineState>& other)
{
    if (!other || other->status == RoutineStatus::Finished)
        return RoutineAwaiter{true};
    if (other->status == RoutineStatus::Stopped || other.get() == &s) {
        if (other.get() == &s)
            Log::Line("Exception in routine: a routine awaits itself");
        // Awaiting a stopped routine stops the waiter too. The request together with the
        // suspension makes Resume end it; a routine awaiting itself would otherwise never wake.
        s.stopRequested = true;
        return RoutineAwaiter{false};
    }
    s.wait = WaitKind::Routine;
    s.awaited = other;
    // The link back is weak, so being on this list does not keep a waiter alive.
    other->waiters.push_back(s.weak_from_this());
    return RoutineAwaiter{false};
}

RoutineAwaiter RoutineScheduler::WaitChild(RoutineState& s, Routine child)
{
    // The child becomes a routine of its own under the same owner and runs to its first wait here.
    // If it finishes at once, the parent goes on without losing a frame.
    RoutineHandle handle = Start(s.owner, std::move(child), nullptr);
    // The child may have asked for its parent to stop during that first run, and then no wait is
    // registered.
    if (s.stopRequested)
        return RoutineAwaiter{false};
    return WaitRoutine(s, StateOf(handle));
}

} // namespace detail
} // namespace Engine
