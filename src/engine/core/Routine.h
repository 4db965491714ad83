#pragma once
// Routines: C++20 coroutines owned by the component that started them.
//
//   Routine Countdown(int from)            // a member coroutine
//   {
//       for (int i = from; i > 0; --i)
//           co_await WaitForSeconds(1.0);
//   }
//   ...
//   RoutineHandle h = StartCoroutine(Countdown(30));
//
// Rules (the runtime's frame order is in Runtime.h):
// - Starting runs the routine at once, up to its first wait.
// - Awaitables: NextFrame, WaitForSeconds (game time, scaled),
//   WaitForSecondsRealtime, WaitForEndOfFrame, WaitUntil, WaitWhile,
//   WaitFor(shared_ptr<T>) for anything with `bool IsDone() const`, a
//   RoutineHandle (resumes when that routine finishes), and a Routine
//   (started on the same owner, then awaited).
// - WaitForSeconds(t) started at game time T resumes in the first later
//   frame whose game time is >= T + t (a zero or negative wait: next frame).
//   Real-time waits use the frame's unscaled time the same way. Predicates,
//   WaitFor and a finished routine are checked at once when awaited (no wait
//   when already true), then once per frame in step 5.
// - A routine ends with its owner: StopAllCoroutines, deactivating the
//   owner's object, or destroying it destroys the coroutine frame, so its
//   locals are released. A routine that is running when it is stopped (it
//   stopped itself or its owner's routines) runs on to its next wait and is
//   destroyed there, never resumed.
// - A routine awaiting another one is stopped when that one is stopped or
//   its owner dies; it resumes when that one finishes (returns or throws).
// - An exception escaping a routine ends that routine only, with the log
//   line "Exception in routine: <what>".
// - Parameters are taken by value: a reference parameter would dangle after
//   the first wait, so reference parameters (other than the implicit object
//   of a member coroutine) do not compile. Pointers and views must point at
//   something that outlives the routine. A lambda coroutine is started with
//   StartCoroutine(lambda), which keeps the lambda (and its captures) alive
//   as long as the routine.
// Main thread only.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace Engine {

class Component;
class Routine;

namespace detail {
struct RoutineState;
class RoutineScheduler;
} // namespace detail

// Resumes in the next frame.
struct NextFrame {};

// Resumes after `seconds` of game time (scaled by Time::timeScale).
struct WaitForSeconds {
    explicit WaitForSeconds(double s) : seconds(s) {}
    double seconds = 0.0;
};

// Resumes after `seconds` of real (unscaled) time.
struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(double s) : seconds(s) {}
    double seconds = 0.0;
};

// Resumes in step 7 of the current frame (after drawing), or of the next
// frame when awaited during step 7 or between frames.
struct WaitForEndOfFrame {};

// Resumes once `predicate` answers true.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
};

// Resumes once `predicate` answers false.
struct WaitWhile {
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
};

// Resumes once `isDone` answers true; made by WaitFor.
struct WaitForDone {
    std::function<bool()> isDone;
};

// Waits for an operation (an HTTP transfer, ...) held by shared_ptr, which
// the wait keeps alive. A null operation counts as done.
template <class T>
requires requires(const T& t)
{
    {
        t.IsDone()
        } -> std::convertible_to<bool>;
}
WaitForDone WaitFor(std::shared_ptr<T> operation)
{
    return WaitForDone{[op = std::move(operation)] { return !op || op->IsDone(); }};
}

// A started routine. Copies refer to the same routine; the handle keeps its
// status readable after the routine ended.
class RoutineHandle {
public:
    RoutineHandle() = default;

    // True for a handle that refers to a routine (not for a refused start).
    explicit operator bool() const { return state != nullptr; }
    // Started and neither finished nor stopped.
    bool IsRunning() const;
    // Ended by returning or by an exception.
    bool IsFinished() const;
    // Stopped (by a stop call, deactivation, destruction, a scene load, or
    // the routine it awaited being stopped).
    bool IsStopped() const;
    bool operator==(const RoutineHandle&) const = default;

private:
    friend class detail::RoutineScheduler;
    friend class Component;
    explicit RoutineHandle(std::shared_ptr<detail::RoutineState> s) : state(std::move(s)) {}
    std::shared_ptr<detail::RoutineState> state;
};

// What co_await on any engine awaitable returns. Registration of the wait
// happens in the promise's await_transform.
struct RoutineAwaiter {
    bool ready = false;
    bool await_ready() const noexcept { return ready; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
};

// The return type of a coroutine that Component::StartCoroutine runs.
// Move-only; a Routine that is never started is destroyed unrun.
class [[nodiscard]] Routine {
public:
    struct promise_type {
        detail::RoutineState* state = nullptr;

        Routine get_return_object() noexcept
        {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;

        RoutineAwaiter await_transform(NextFrame);
        RoutineAwaiter await_transform(WaitForSeconds wait);
        RoutineAwaiter await_transform(WaitForSecondsRealtime wait);
        RoutineAwaiter await_transform(WaitForEndOfFrame);
        RoutineAwaiter await_transform(WaitUntil wait);
        RoutineAwaiter await_transform(WaitWhile wait);
        RoutineAwaiter await_transform(WaitForDone wait);
        RoutineAwaiter await_transform(const RoutineHandle& other);
        RoutineAwaiter await_transform(Routine&& child);
    };

    Routine(Routine&& other) noexcept : frame(std::exchange(other.frame, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

private:
    friend class detail::RoutineScheduler;
    explicit Routine(std::coroutine_handle<promise_type> h) : frame(h) {}
    std::coroutine_handle<promise_type> frame;
};

namespace detail {

template <class First, class... Rest>
constexpr bool FirstByClassRestByValue()
{
    // The implicit object parameter of a member coroutine arrives as a
    // reference to its class; any other reference is refused.
    constexpr bool firstOk = !std::is_reference_v<First> || std::is_class_v<std::remove_cvref_t<First>>;
    return firstOk && (!std::is_reference_v<Rest> && ...);
}

template <class... Args>
constexpr bool RoutineParametersByValue()
{
    if constexpr (sizeof...(Args) == 0)
        return true;
    else
        return FirstByClassRestByValue<Args...>();
}

} // namespace detail

} // namespace Engine

template <class... Args>
struct std::coroutine_traits<Engine::Routine, Args...> {
    static_assert(Engine::detail::RoutineParametersByValue<Args...>(),
                  "routine parameters are taken by value: a reference dangles after the first wait");
    using promise_type = Engine::Routine::promise_type;
};
