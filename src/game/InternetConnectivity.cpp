/*
 * Runs one spin at a time as a frame-by-frame routine. SpinWheel lets a spin start only while none
 * runs, and SpinRoutine holds isSpinning true until the wheel rests on its target.
 */
#include "game/InternetConnectivity.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"

namespace {

float WheelAngle(const Engine::GameObject& wheel)
{
    // fmod keeps the sign of its input, so -90 comes back as 270.
    float angle = std::fmod(wheel.transform().eulerAngles().z, 360.0f);
    return angle < 0.0f ? angle + 360.0f : angle;
}

void SetWheelAngle(Engine::GameObject& wheel, float angle) { wheel.transform().SetEulerAngles({0.0f, 0.0f, angle}); }

} // namespace

void InternetConnectivity::SpinWheel(int winningIndex)
{
    if (isSpinning)
        return;
    // Without sectors or a wheel there is no angle to turn to.
    if (numberOfSpots <= 0 || wheelTransform == nullptr) {
        Engine::Log::Line("InternetConnectivity: no wheel or no sectors to spin");
        return;
    }
    StartCoroutine(SpinRoutine(winningIndex));
}

float InternetConnectivity::Curve(float progress) const { return spinCurve ? spinCurve(progress) : progress; }

Engine::Routine InternetConnectivity::SpinRoutine(int winningIndex)
{
    isSpinning = true;
    // With 8 sectors, index 2 gives 360 - 45 * 2 = 270 degrees.
    const float target = 360.0f - 360.0f / static_cast<float>(numberOfSpots) * static_cast<float>(winningIndex);
    const float current = WheelAngle(*wheelTransform);
    float total = target - current;
    if (total < 0.0f)
        total += 360.0f;
    // Speed stays constant: a quarter turn at 5 s per turn takes 1.25 s. A zero distance skips the
    // loop, and with it the division by zero.
    const float adjusted = spinDuration * total / 360.0f;
    float elapsed = 0.0f;
    while (elapsed < adjusted) {
        elapsed += Engine::Time::deltaTime();
        const float t = Engine::Mathf::Clamp01(Curve(elapsed / adjusted));
        SetWheelAngle(*wheelTransform, current + total * t);
        co_await Engine::NextFrame{};
    }
    SetWheelAngle(*wheelTransform, target);
    isSpinning = false;
}
