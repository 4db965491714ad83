#pragma once
// One way to keep an exception from crossing a callback, a hook, a routine
// or a thread: run the code, and if it throws, log one line
// "Exception in <where>: <what>" and go on. Any thread.
//
// NOTE: this runs `f` now; Lifetime.h's Guarded(token, f) instead wraps `f`
// for later, so that it does nothing once its owner died.

#include <string_view>
#include <utility>

namespace Engine {

// Logs the exception being handled as "Exception in <where>: <what>" (or
// ": unknown exception" when it is no std::exception). Only inside a catch
// block.
void LogExceptionInFlight(std::string_view where);

// Runs `f`; true when it returned, false when it threw (and was logged).
template <class F>
bool Guarded(std::string_view where, F&& f)
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        LogExceptionInFlight(where);
        return false;
    }
}

} // namespace Engine
