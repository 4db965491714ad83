/*
 * Runs the card controller's win display in both forms it can take: a needle that turns to the
 * winning item or, when no needle is set, a chase light that runs over the lamps. Tests start
 * CardsBlink as a coroutine, advance the clock and read the needle's angle or the lamps. Others
 * check the angle helpers and the path from a touch to a booked chip.
 */
#include "game/Zorel_CardController.h"

#include <string>

#include <gtest/gtest.h>

#include "BoardsTestKit.h"
#include "engine/core/BoxCollider2D.h"
#include "engine/core/ui/Image.h"
#include "game/BettingSpot.h"
#include "game/Zorel_BetManager.h"

namespace {

using Zorel::Gameplay::Zorel_CardController;

class Zorel_CardControllerTest : public BoardsTest::World {
protected:
    void SetUp() override
    {
        World::SetUp();
        BuildBoards();
        wheel = Zorel_CardController::Instance.Get();
        ASSERT_NE(wheel, nullptr);
    }
    float NeedleAngle() const { return wheel->needle->transform().eulerAngles().z; }
    // One character per lamp in list order, so a light on item 3 alone reads 00010000.
    std::string LitPositions() const
    {
        std::string lit;
        for (auto* lamp : wheel->owlimages)
            lit += lamp->gameObject()->activeSelf() ? '1' : '0';
        return lit;
    }

    Zorel_CardController* wheel = nullptr;
};

TEST_F(Zorel_CardControllerTest, NeedleTurnsClockwiseToTheItemEasesOutHoldsAndReturns)
{
    // Neighbouring items are 45 degrees apart and clockwise is negative, so item 3 lies at -135.
    // The routine itself ends at once while the needle keeps moving on its own.
    for (int winno : {0, 3, 7}) {
        const float target = -45.0f * static_cast<float>(winno);
        auto blink = wheel->StartCoroutine(wheel->CardsBlink(winno));
        EXPECT_TRUE(blink.IsFinished()) << winno;
        Advance(0.75);
        // Half the time, about sin(45 degrees) of the way: ahead of a steady turn.
        if (winno != 0) {
            // The share of the way is a quotient, so item 0 with its target of 0 has to be left
            // out.
            EXPECT_GT(NeedleAngle() / target, 0.68f) << winno;
            EXPECT_LT(NeedleAngle() / target, 0.75f) << winno;
        }
        Advance(0.80);
        EXPECT_FLOAT_EQ(NeedleAngle(), target) << winno;
        // The first exact check falls at 1.55 s, this one at 4.35 s and the last at 4.65 s, so the
        // needle must rest on the item in between and be back at 0 soon after.
        Advance(2.8);
        EXPECT_FLOAT_EQ(NeedleAngle(), target) << winno;
        Advance(0.3);
        EXPECT_FLOAT_EQ(NeedleAngle(), 0.0f) << winno;
    }
}

TEST_F(Zorel_CardControllerTest, WinNumbersWithoutARingPlaceLeaveTheNeedleAndEndAtOnce)
{
    for (int winno : {8, 9, -1, 10, 1000}) {
        auto blink = wheel->StartCoroutine(wheel->CardsBlink(winno));
        EXPECT_TRUE(blink.IsFinished()) << winno;
        Advance(0.5);
        EXPECT_FLOAT_EQ(NeedleAngle(), 0.0f) << winno;
    }
}

TEST_F(Zorel_CardControllerTest, ChaseLightGoesOnceRoundAndStopsLitOnTheItem)
{
    wheel->needle = nullptr;
    struct Case {
        int winno;
        double seconds;
    };
    // n + winno + 1 steps of 0.25 s with the eight positions.
    for (const Case& c : {Case{0, 2.25}, Case{3, 3.0}, Case{7, 4.0}}) {
        auto blink = wheel->StartCoroutine(wheel->CardsBlink(c.winno));
        // For item 3 that is 8 + 3 + 1 = 12 steps or 3.0 s, and the checks at 2.9 s and 3.1 s
        // close in on the end.
        Advance(c.seconds - 0.1);
        EXPECT_FALSE(blink.IsFinished()) << c.winno;
        Advance(0.2);
        EXPECT_TRUE(blink.IsFinished()) << c.winno;
        std::string expected(8, '0');
        expected[static_cast<size_t>(c.winno)] = '1';
        EXPECT_EQ(LitPositions(), expected) << c.winno;
        // The routine leaves the lamp lit, so it is put out by hand before the next case reads the
        // row.
        wheel->owlimages[static_cast<size_t>(c.winno)]->gameObject()->SetActive(false);
    }
}

TEST_F(Zorel_CardControllerTest, ChaseLightWithoutPositionsEndsAtOnce)
{
    wheel->needle = nullptr;
    wheel->_cardsImage.clear();
    auto blink = wheel->StartCoroutine(wheel->CardsBlink(2));
    EXPECT_TRUE(blink.IsFinished());
}

TEST_F(Zorel_CardControllerTest, ItemOffTheRingTurnsTheNeedleOneStepAnticlockwise)
{
    // The root object has no place on the ring. The needle ends where -45 degrees per place would
    // put place -1, at +45.
    wheel->SpinToItem(root);
    Advance(1.6);
    EXPECT_FLOAT_EQ(NeedleAngle(), 45.0f);
}

TEST(Zorel_CardControllerAngles, ClockwiseDistanceAndNormalisedAngle)
{
    struct Case {
        float from, to, clockwise;
    };
    // From 350 to 10 the way leads through 0, which makes 20; the opposite way is the rest of the
    // circle, 340.
    for (const Case& c : {Case{350, 10, 20}, Case{10, 350, 340}, Case{0, 0, 0}, Case{90, 180, 90}})
        EXPECT_FLOAT_EQ(Zorel_CardController::CalculateClockwiseAngle(c.from, c.to), c.clockwise) << c.from;
    struct Norm {
        float angle, normalised;
    };
    // Results lie from 0 up to but not including 360: 725 loses two full turns and gives 5, while
    // -30 gains one and gives 330.
    for (const Norm& c : {Norm{-30, 330}, Norm{725, 5}, Norm{360, 0}, Norm{-720, 0}, Norm{45, 45}})
        EXPECT_FLOAT_EQ(Zorel_CardController::NormalizeAngle(c.angle), c.normalised) << c.angle;
}

TEST_F(Zorel_CardControllerTest, TouchOnASpotBooksTheChipOnlyWhenTheBalanceAllowsIt)
{
    auto* spot = Engine::GameObject::Create("carrot", root);
    spot->AddComponent<BettingSpot>()->spotType = Zorel::Utility::Spots::carrot;
    auto* manager = Engine::GameObject::Create("BetManager", root)->AddComponent<Zorel::Gameplay::Zorel_BetManager>();
    wheel->betManager = manager;
    auto* plain = Engine::GameObject::Create("NotASpot", root);
    runtime->RunFrames(1);

    struct Case {
        double balance;
        Engine::GameObject* touched;
        int carrotTotal;
    };
    // A chip of 10 is refused at a balance of 5, booked when the balance is exactly 10, and
    // ignored on an object without a BettingSpot even with 100 to spend.
    const Case cases[] = {{5, spot, 0}, {10, spot, 10}, {100, plain, 0}};
    for (const Case& c : cases) {
        // Clears the 10 booked by the second case, which would otherwise still count in the third.
        table->ResetUi();
        table->balance = c.balance;
        table->currentChip = Shared::Chip::Chip10;
        wheel->OnUserInput.Invoke(&c.touched->transform(), {});
        EXPECT_EQ(table->ItemTotal(0), c.carrotTotal) << c.balance << " " << c.touched->name();
    }
}

} // namespace
