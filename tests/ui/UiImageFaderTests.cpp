/*
 * Tests that drive UiImageFader through an engine runtime and judge it by the image's alpha. A
 * fixture helper builds an object with an Image and a fader, the tests step frames, then they
 * check where alpha stands or how many frames ran.
 */
#include "ui/UiImageFader.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/ui/Image.h"

namespace {

// Zero only when alpha is exactly 0 or 1, and 0.5 at the midpoint; overshooting either end also
// gives a positive distance.
float DistanceToAnEnd(float alpha) { return std::min(std::abs(alpha), std::abs(1.0f - alpha)); }

class UiImageFaderTest : public ::testing::Test {
protected:
    Engine::UI::Image* FadedImage(float minDuration, float maxDuration)
    {
        auto* object = Engine::GameObject::Create("faded");
        auto* image = object->AddComponent<Engine::UI::Image>();
        image->color = {0.2f, 0.4f, 0.6f, 1.0f};
        object->AddComponent<UiImageFader>([&](UiImageFader& f) {
            f.minDuration = minDuration;
            f.maxDuration = maxDuration;
        });
        return image;
    }

    // GoogleTest builds a new fixture for each test, so no test inherits another's runtime.
    Engine::Runtime runtime{std::make_shared<Engine::ManualClock>()};
};

TEST_F(UiImageFaderTest, EqualDurationsMakeEveryFadeExactlyThatLong)
{
    for (uint32_t seed : {1u, 7u, 42u}) {
        Engine::Random::InitState(seed);
        Engine::UI::Image* image = FadedImage(0.5f, 0.5f);
        bool sawMiddle = false;
        // At 64 frames per second (exact in binary) 0.5 s is 32 frames: every
        // fade ends on a whole multiple of them, exactly at 0 or 1.
        for (int frame = 1; frame <= 640; ++frame) {
            runtime.RunFrames(1, 64.0);
            if (frame % 32 == 0) {
                EXPECT_EQ(DistanceToAnEnd(image->color.a), 0.0f) << seed << " frame " << frame;
            }
            // Halfway through a fade, a distance above 0.4 means alpha lies between 0.4 and 0.6.
            // One such sample in 20 fades is enough, and it rules out an alpha that merely sits at
            // an end.
            if (frame % 32 == 16 && DistanceToAnEnd(image->color.a) > 0.4f)
                sawMiddle = true;
        }
        EXPECT_TRUE(sawMiddle) << seed;
        EXPECT_FLOAT_EQ(image->color.r, 0.2f);
        EXPECT_FLOAT_EQ(image->color.b, 0.6f);
        Engine::Destroy(image->gameObject());
    }
}

TEST_F(UiImageFaderTest, FadesOfNoLengthStillGiveEachFrameBack)
{
    Engine::Random::InitState(3);
    Engine::UI::Image* image = FadedImage(0.0f, 0.0f);
    // A fader that looped through zero-length fades within one frame would never let this call
    // return.
    EXPECT_EQ(runtime.RunFrames(10), 10);
    EXPECT_EQ(DistanceToAnEnd(image->color.a), 0.0f);
}

TEST_F(UiImageFaderTest, ObjectWithoutAnImageDoesNothing)
{
    Engine::GameObject::Create("bare")->AddComponent<UiImageFader>();
    EXPECT_EQ(runtime.RunFrames(3), 3);
}

} // namespace
