#pragma once
// The frame's time, read from the current runtime (zeros without one).
// Values change at the start of each frame (Runtime.h) and hold for the
// whole frame. Main thread only.

#include <cstdint>

namespace Engine {

class Time {
public:
    // Game time of this frame: sum of the scaled, capped frame durations.
    static float time();
    static double timeAsDouble();
    // This frame's game duration: min(real duration, maximumDeltaTime) *
    // timeScale.
    static float deltaTime();
    // Real time of this frame since the runtime began, and this frame's real
    // duration (neither scaled nor capped).
    static float unscaledTime();
    static double unscaledTimeAsDouble();
    static float unscaledDeltaTime();
    // Real seconds since the runtime began, read from the clock now.
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    // Scale of game time; 1 by default; negative values are taken as 0.
    static float timeScale();
    static void SetTimeScale(float scale);
    // Frames begun so far: 1 during the first frame.
    static int64_t frameCount();
    // Cap on one frame's duration before scaling (1/3 s), so a stalled frame
    // does not make game time jump. Values <= 0 are ignored.
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
};

} // namespace Engine
