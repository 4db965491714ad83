/*
 * Checks the win label of a player's seat: how an amount becomes signed text, and how the label
 * appears, glides to a marker, hides and returns to its start. The clock is a manual one, so
 * positions follow from speed and elapsed time.
 */
#include "game/Zorel_MainPlayer.h"

#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/ui/Text.h"

namespace {

using Zorel::player::Zorel_MainPlayer;

TEST(Zorel_MainPlayer, LabelReadsMinusInRedOrPlusInGreen)
{
    struct Case {
        int amount;
        const char* text;
    };
    // Zero counts as a plus. The smallest int has no positive counterpart, so its text must come
    // out without negating the number.
    for (const Case& c :
         {Case{-50, "-50"}, Case{0, "+0"}, Case{120, "+120"}, Case{std::numeric_limits<int>::min(), "-2147483648"}})
        EXPECT_EQ(Zorel_MainPlayer::LabelText(c.amount), c.text) << c.amount;
}

TEST(Zorel_MainPlayer, LabelGlidesToTheMarkerThenHidesAndGoesBack)
{
    Engine::Runtime runtime{std::make_shared<Engine::ManualClock>()};
    auto* label = Engine::GameObject::Create("winCanvas");
    label->transform().localPosition = {100, 100, 0};
    auto* text = label->AddComponent<Engine::UI::Text>();
    auto* marker = Engine::GameObject::Create("Finaltra");
    marker->transform().localPosition = {100, 400, 0};
    auto* seat = Engine::GameObject::Create("seat")->AddComponent<Zorel_MainPlayer>([&](Zorel_MainPlayer& p) {
        p.winCanvas = label;
        p.Finaltra = marker;
        p.speed = 100;
    });
    runtime.RunFrames(1);
    EXPECT_FALSE(label->activeSelf());

    seat->winner(-50);
    EXPECT_TRUE(label->activeSelf());
    EXPECT_EQ(text->text, "-50");
    EXPECT_GT(text->color.r, text->color.g);
    // The way is 300 units at 100 per second, 3 s in all: after 1.5 s the label is near 100 + 150
    // = 250, and the later check at 3.1 s falls just after its arrival.
    runtime.Advance(1.5);
    EXPECT_NEAR(label->transform().position().y, 250.0f, 5.0f);
    EXPECT_TRUE(label->activeSelf());
    runtime.Advance(1.6);
    EXPECT_FALSE(label->activeSelf());
    EXPECT_EQ(label->transform().position(), (Engine::Vector3{100, 100, 0}));

    seat->winner(0);
    EXPECT_EQ(text->text, "+0");
    EXPECT_GT(text->color.g, text->color.r);
}

} // namespace
