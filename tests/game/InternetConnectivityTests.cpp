/*
 * Drives the wheel spinner on a manual clock and checks where and when it stops. The fixture
 * attaches the component to a bare object with eight sectors; the tests request spins, step the
 * clock past chosen moments and read the z rotation or the spinning flag.
 */
#include "game/InternetConnectivity.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace {

class InternetConnectivityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* wheel = Engine::GameObject::Create("wheel");
        spinner = wheel->AddComponent<InternetConnectivity>([&](InternetConnectivity& s) {
            s.wheelTransform = wheel;
            s.numberOfSpots = 8;
        });
    }
    float Angle() const { return spinner->wheelTransform->transform().eulerAngles().z; }

    std::shared_ptr<Engine::ManualClock> clock = std::make_shared<Engine::ManualClock>();
    Engine::Runtime runtime{clock};
    InternetConnectivity* spinner = nullptr;
};

TEST_F(InternetConnectivityTest, SpinTurnsCounterClockwiseToTheSectorAtOneTurnPerSpinDuration)
{
    // With 8 sectors of 45 degrees the target is 360 minus 45 times the index, and the speed is
    // 360 / 5 = 72 degrees a second. From 300, index 6 leads to 90, which lies 150 degrees ahead
    // and takes 2.0833 seconds.
    struct Case {
        float start;
        int index;
        float target;
        double seconds;
    };
    // Index 0 from rest is a whole turn; index 2 of 8 from 90 is the 180 left to 270.
    for (const Case& c : {Case{0, 0, 360, 5.0}, Case{90, 2, 270, 2.5}, Case{300, 6, 90, 2.0833}}) {
        spinner->wheelTransform->transform().SetEulerAngles({0, 0, c.start});
        spinner->SpinWheel(c.index);
        EXPECT_TRUE(spinner->isSpinning);
        runtime.Advance(c.seconds - 0.05);
        EXPECT_TRUE(spinner->isSpinning) << c.index;
        EXPECT_LT(Angle(), c.start + (c.target - c.start + (c.target < c.start ? 360.0f : 0.0f))) << c.index;
        runtime.Advance(0.1);
        EXPECT_FALSE(spinner->isSpinning) << c.index;
        EXPECT_FLOAT_EQ(Angle(), c.target) << c.index;
    }
}

TEST_F(InternetConnectivityTest, SpinRequestedWhileSpinningIsIgnored)
{
    spinner->SpinWheel(0);
    runtime.Advance(1.0);
    spinner->SpinWheel(4);
    // By now 5.1 seconds have passed, enough for the first spin to end at 360; index 4 would have
    // led to 180.
    runtime.Advance(4.1);
    EXPECT_FLOAT_EQ(Angle(), 360.0f);
}

TEST_F(InternetConnectivityTest, CurveShapesTheTurn)
{
    spinner->spinCurve = [](float t) { return t * t; };
    spinner->SpinWheel(0);
    runtime.Advance(2.5);
    // Half of the 5 seconds gives t = 0.5, which the curve turns into 0.25 of 360 degrees; a
    // linear turn would stand near 180.
    EXPECT_NEAR(Angle(), 90.0f, 4.0f);
}

TEST_F(InternetConnectivityTest, WheelWithoutSectorsDoesNotSpin)
{
    spinner->numberOfSpots = 0;
    spinner->SpinWheel(1);
    EXPECT_FALSE(spinner->isSpinning);
}

} // namespace
