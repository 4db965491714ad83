#include "engine/core/Clock.h"

namespace Engine {

double RealClock::Now() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin).count();
}

void ManualClock::Set(double seconds)
{
    double current = now.load();
    // Only forward: a clock that went back would make frame durations negative.
    while (seconds > current && !now.compare_exchange_weak(current, seconds)) {}
}

void ManualClock::Advance(double seconds)
{
    if (!(seconds > 0.0))
        return;
    double current = now.load();
    while (!now.compare_exchange_weak(current, current + seconds)) {}
}

} // namespace Engine
