/*
 * Answers each time query from the current runtime's state at the moment of the call, with a fixed
 * fallback when there is no runtime. The getters ending in AsDouble hold the full precision and
 * their float partners narrow them. The realtime pair reads the clock itself, so two calls within
 * one frame can differ. The setters have no effect without a runtime.
 */
#include "engine/core/Time.h"

#include "engine/core/detail/RuntimeState.h"

namespace Engine {

using detail::RuntimeAccess;

double Time::timeAsDouble()
{
    auto* st = RuntimeAccess::Current();
    return st ? st->times.time : 0.0;
}

// From 16384 seconds on, neighbouring floats lie about 2 ms apart, so fine timing in long runs
// needs the double.
float Time::time() { return static_cast<float>(timeAsDouble()); }

float Time::deltaTime()
{
    auto* st = RuntimeAccess::Current();
    return st ? static_cast<float>(st->deltaTime) : 0.0f;
}

double Time::unscaledTimeAsDouble()
{
    auto* st = RuntimeAccess::Current();
    return st ? st->times.unscaled : 0.0;
}

float Time::unscaledTime() { return static_cast<float>(unscaledTimeAsDouble()); }

float Time::unscaledDeltaTime()
{
    auto* st = RuntimeAccess::Current();
    return st ? static_cast<float>(st->unscaledDeltaTime) : 0.0f;
}

double Time::realtimeSinceStartupAsDouble()
{
    auto* st = RuntimeAccess::Current();
    return st ? st->clock->Now() - st->startTime : 0.0;
}

float Time::realtimeSinceStartup() { return static_cast<float>(realtimeSinceStartupAsDouble()); }

float Time::timeScale()
{
    auto* st = RuntimeAccess::Current();
    return st ? st->timeScale : 1.0f;
}

void Time::SetTimeScale(float scale)
{
    auto* st = RuntimeAccess::Current();
    if (!st)
        return;
    st->timeScale = scale > 0.0f ? scale : 0.0f; // NaN too
}

int64_t Time::frameCount()
{
    auto* st = RuntimeAccess::Current();
    return st ? st->times.frame : 0;
}

float Time::maximumDeltaTime()
{
    auto* st = RuntimeAccess::Current();
    return st ? st->maximumDeltaTime : 1.0f / 3.0f;
}

void Time::SetMaximumDeltaTime(float seconds)
{
    auto* st = RuntimeAccess::Current();
    // NaN fails this comparison as well, so the previous cap stays.
    if (st && seconds > 0.0f)
        st->maximumDeltaTime = seconds;
}

} // namespace Engine
