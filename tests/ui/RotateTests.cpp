/*
 * Drives the spin with a manual clock, so the angles follow from exact times.
 */
#include "ui/Rotate.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace {

TEST(Rotate, TurnsAHundredDegreesPerSecondAboutYWithoutWrapping)
{
    Engine::Runtime runtime{std::make_shared<Engine::ManualClock>()};
    auto* object = Engine::GameObject::Create("spinner");
    object->transform().localEulerAngles = {10, 30, 20};
    auto* rotate = object->AddComponent<Rotate>();
    runtime.Advance(1.0);
    // 30 + 100 x 1 = 130; the other two axes keep their starting values.
    EXPECT_NEAR(object->transform().eulerAngles().y, 130.0f, 0.01f);
    EXPECT_FLOAT_EQ(object->transform().eulerAngles().x, 10.0f);
    EXPECT_FLOAT_EQ(object->transform().eulerAngles().z, 20.0f);
    runtime.Advance(3.0);
    // 130 + 300 = 430, read from the component's own angle because it must keep counting past 360.
    EXPECT_NEAR(rotate->angle.y, 430.0f, 0.05f);
}

} // namespace
