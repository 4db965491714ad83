/*
 * Changes only the image's alpha, through two coroutines: FadeLoop picks a duration and a target,
 * then waits for one Fade to end before it picks again. Without an image the loop is never
 * started, so Fade can use the pointer unchecked.
 */
#include "ui/UiImageFader.h"

#include "engine/base/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/ui/Image.h"

void UiImageFader::Start()
{
    uiImage = GetComponent<Engine::UI::Image>();
    if (uiImage == nullptr) {
        Engine::Log::Line("UiImageFader: no image on " + name());
        return;
    }
    StartCoroutine(FadeLoop());
}

Engine::Routine UiImageFader::FadeLoop()
{
    for (;;) {
        const float duration = Engine::Random::Range(minDuration, maxDuration);
        // The target may equal the present alpha; the image then holds still for that fade.
        const float target = Engine::Random::value() > 0.5f ? 1.0f : 0.0f;
        const int64_t frameBefore = Engine::Time::frameCount();
        co_await Fade(target, duration);
        // A fade of no length ends without waiting; the loop must still give
        // the frame back or it would never end.
        if (Engine::Time::frameCount() == frameBefore)
            co_await Engine::NextFrame{};
    }
}

Engine::Routine UiImageFader::Fade(float target, float duration)
{
    // Starting from the present alpha lets each fade carry on from the last without a jump.
    const float start = uiImage->color.a;
    float elapsed = 0.0f;
    // A duration of 0 skips the loop, which also keeps the division below from dividing by zero.
    while (elapsed < duration) {
        elapsed += Engine::Time::deltaTime();
        uiImage->color.a = Engine::Mathf::Lerp(start, target, elapsed / duration);
        co_await Engine::NextFrame{};
    }
    // The last step seldom lands exactly on the duration, so the end value is set outright.
    uiImage->color.a = target;
}
