#pragma once
// Fades the image on its object in and out at random, for ever: each fade
// lasts a random time between the two durations and heads for fully opaque
// or fully clear, picked at random.

#include "engine/core/Component.h"
#include "engine/core/ui/Forward.h"

class UiImageFader : public Engine::Component {
public:
    // The faded image; found on the same object before the first frame.
    Engine::UI::Image* uiImage = nullptr;
    // Bounds of one fade's duration in seconds (game time).
    float minDuration = 0.5f;
    float maxDuration = 2.0f;

    // Finds the image and starts the fading loop.
    void Start() override;

private:
    Engine::Routine FadeLoop();
    Engine::Routine Fade(float target, float duration);
};
