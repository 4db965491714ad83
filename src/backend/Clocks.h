#pragma once
// The two clocks of the backend, injectable so that tests set the time:
// a steady one for round timing and the wall clock (milliseconds since the
// Unix epoch) for days, weeks and expiries.

#include <chrono>
#include <cstdint>
#include <functional>

#include "backend/RoundTimeline.h"

namespace Backend {

using SteadyClock = std::function<SteadyTime()>;
using WallClock = std::function<int64_t()>;

inline SteadyTime RealSteadyNow() { return std::chrono::steady_clock::now(); }

inline int64_t RealWallMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace Backend
