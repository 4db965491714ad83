/*
 * Steps a simulated clock through the game screen's countdown and compares the text shown, the
 * betting state, the betting spots and the moments at which notifications arrive. The fixture
 * opens the screen before it subscribes, because the timer it listens to belongs to that screen. A
 * countdown starts either by a direct call through Begin or by a server event passed to Deliver.
 * Advance then moves time on, and the recorded moments are held against the expected ones.
 */
#include "game/Zorel_Timer.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameScreenTestKit.h"
#include "engine/core/BoxCollider2D.h"
#include "engine/core/Time.h"

namespace {

using GameScreenTest::kFrame;
using Zorel::Gameplay::gameState;
using Zorel::Gameplay::Zorel_Timer;

class Zorel_TimerTest : public GameScreenTest::Screen {
protected:
    void SetUp() override
    {
        Screen::SetUp();
        Open();
        Timer().startCountDown += [this] { lastSecondAt.push_back(Now()); };
        Timer().onTimeUp += [this] { timeUpAt.push_back(Now()); };
        Timer().onCountDownStart += [this] { ++countdownStarts; };
    }
    // Counts from startedAt, which stays 0 until Begin runs. Tests that start a round through
    // Deliver therefore check how many moments were recorded, not their values.
    double Now() const { return Engine::Time::unscaledTimeAsDouble() - startedAt; }
    void Begin(int seconds)
    {
        // Set before the call because a notification can arrive inside it: a one-second countdown
        // is expected to raise startCountDown at 0.0.
        startedAt = Engine::Time::unscaledTimeAsDouble();
        Timer().OnTimerStart(seconds);
    }
    bool SpotsOn() const { return Need<Engine::BoxCollider2D>("carrot").enabled(); }
    std::string Countdown() const { return TestSupport::Need(Timer().countdownTxt, "countdownTxt").text; }
    float NeedleAngle() const { return TestSupport::Need(Object("needle"), "needle").transform().localEulerAngles.z; }

    double startedAt = 0;
    std::vector<double> lastSecondAt;
    std::vector<double> timeUpAt;
    int countdownStarts = 0;
};

struct CountdownCase {
    int seconds;
    bool spotsOn;
    std::string firstText;
    std::optional<double> lastSecondAt; // when startCountDown is raised
    double blankAt;                     // when "" is shown
    double timeUpAt;                    // when onTimeUp is raised
};

void PrintTo(const CountdownCase& c, std::ostream* os)
{
    *os << c.seconds << " s, spots " << (c.spotsOn ? "on" : "off");
}

class CountdownTable : public Zorel_TimerTest, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(CountdownTable, TicksOncePerSecondOfRealTimeAndRaisesItsNotifications)
{
    const CountdownCase& c = GetParam();
    Begin(c.seconds);
    EXPECT_EQ(countdownStarts, 1);
    EXPECT_EQ(Zorel_Timer::gamestate, gameState::canBet);
    EXPECT_EQ(SpotsOn(), c.spotsOn);
    EXPECT_EQ(Countdown(), c.firstText);

    // Game time runs at a quarter: the ticks follow real time all the same.
    Engine::Time::SetTimeScale(0.25f);
    // With zero seconds the text is blank from the start, so there is no earlier frame to look at.
    if (c.blankAt > 0) {
        // Stops one frame short to pin the moment: for 30 seconds the text is still there at 30 -
        // kFrame and gone at 30.
        Advance(c.blankAt - kFrame);
        EXPECT_NE(Countdown(), "");
        Advance(kFrame);
    }
    EXPECT_EQ(Countdown(), "");
    // Ends half a second after onTimeUp is due, 31.5 s for the 30-second case, so a repeat in that
    // time would fail the size check.
    Advance(c.timeUpAt - c.blankAt + 0.5);

    ASSERT_EQ(lastSecondAt.size(), c.lastSecondAt ? 1u : 0u);
    if (c.lastSecondAt) {
        EXPECT_DOUBLE_EQ(lastSecondAt[0], *c.lastSecondAt);
    }
    ASSERT_EQ(timeUpAt.size(), 1u);
    EXPECT_DOUBLE_EQ(timeUpAt[0], c.timeUpAt);
}

// startCountDown comes one second before the blank text and onTimeUp one second after it, hence
// 29, 30 and 31. Zero seconds never reaches a last second, so it has no startCountDown.
INSTANTIATE_TEST_SUITE_P(Zorel_Timer, CountdownTable,
                         ::testing::Values(CountdownCase{30, true, "30", 29.0, 30.0, 31.0},
                                           CountdownCase{1, false, "1", 0.0, 1.0, 2.0},
                                           CountdownCase{0, false, "", std::nullopt, 0.0, 1.0}));

TEST_F(Zorel_TimerTest, ANegativeTimeOpensBettingAndRunsOutWithoutATick)
{
    // A marker: if it is still there at the end, the negative time wrote no text at all.
    TestSupport::Need(Timer().countdownTxt, "countdownTxt").text = "7";
    Begin(-3);
    EXPECT_EQ(countdownStarts, 1);
    EXPECT_EQ(Zorel_Timer::gamestate, gameState::canBet);
    ASSERT_EQ(timeUpAt.size(), 1u);
    // No time is advanced after Begin, so onTimeUp has to be raised within the start call itself.
    EXPECT_DOUBLE_EQ(timeUpAt[0], 0.0);
    EXPECT_EQ(Countdown(), "7");
}

TEST_F(Zorel_TimerTest, ACountdownShowsTheSecondsLeftAndHidesTheWaitScreen)
{
    Timer().waitForBetScreen->SetActive(true);
    Begin(30);
    EXPECT_FALSE(Timer().waitForBetScreen->activeSelf());
    EXPECT_EQ(Countdown(), "30");
    Advance(20);
    EXPECT_EQ(Countdown(), "10");
}

TEST_F(Zorel_TimerTest, TimeUpIsIgnoredUntilARoundStartHasBeenSeen)
{
    Timer().OnTimeUp(nullptr);
    EXPECT_TRUE(timeUpAt.empty());
    EXPECT_EQ(Zorel_Timer::gamestate, gameState::cannotBet);

    // Joining with a single second left is not a round start either.
    Deliver("OnCurrentTimer", {{"RoundCount", 5}, {"gametimer", 1}});
    EXPECT_TRUE(Timer().is_a_FirstRound);
    Advance(3);
    // The one-second countdown raised onTimeUp by itself after two seconds. Clearing the record
    // leaves only what the direct call below might add.
    timeUpAt.clear();
    Timer().OnTimeUp(nullptr);
    EXPECT_TRUE(timeUpAt.empty());

    Deliver("OnCurrentTimer", {{"RoundCount", 5}, {"gametimer", 12}});
    EXPECT_FALSE(Timer().is_a_FirstRound);
}

TEST_F(Zorel_TimerTest, TimeUpSpinsTheNeedleTwoTurnsAndClearsTheCountdownAfterSixSeconds)
{
    StartRound();
    Advance(31);
    // Drops what the countdown raised when it ran out, so the count below belongs to the server's
    // event alone.
    timeUpAt.clear();
    Deliver("OnTimeUp");
    EXPECT_EQ(Zorel_Timer::gamestate, gameState::cannotBet);
    EXPECT_EQ(timeUpAt.size(), 1u);
    // The countdown has already blanked its text, so a new marker is needed to see the six-second
    // clearing.
    TestSupport::Need(Timer().countdownTxt, "countdownTxt").text = "left over";

    Advance(6 - kFrame);
    EXPECT_EQ(Countdown(), "left over");
    Advance(kFrame);
    EXPECT_EQ(Countdown(), "");

    // 90 degrees per second clockwise, 720 in all, at most one step over.
    Advance(2.5);
    // Clockwise turns give negative angles. The 720 degrees take 8 s and 8.5 s have passed, so the
    // spin is over.
    const float turned = -NeedleAngle();
    EXPECT_GE(turned, 720.0f);
    EXPECT_LE(turned, 720.0f + 90.0f * static_cast<float>(kFrame) + 0.01f);
}

TEST_F(Zorel_TimerTest, WithoutAWheelToRotateTheNeedleStaysWhileTheTimeUpWaitRuns)
{
    Timer().WheelToRotate = nullptr;
    StartRound();
    Advance(31);
    Deliver("OnTimeUp");
    // Nine seconds outlast both the six-second wait and the eight seconds a spin would take.
    Advance(9);
    EXPECT_FLOAT_EQ(NeedleAngle(), 0.0f);
    EXPECT_EQ(Countdown(), "");
}

TEST_F(Zorel_TimerTest, AnUnreadableSnapshotJoinsWithZeroSecondsAndShowsNoWin)
{
    TestSupport::Need(Timer().todaywin, "todaywin").text = "55";
    Timer().OnCurrentTime(nullptr);
    EXPECT_FALSE(SpotsOn());
    EXPECT_EQ(TestSupport::Need(Timer().todaywin, "todaywin").text, "0");
    EXPECT_EQ(Countdown(), "");
    Advance(1.0);
    // The join with zero seconds still runs a countdown, whose onTimeUp comes one second later.
    EXPECT_EQ(timeUpAt.size(), 1u);
}

TEST_F(Zorel_TimerTest, ASnapshotShowsTodaysWinInTheGeneralNumberFormat)
{
    Deliver("OnCurrentTimer", {{"RoundCount", 5}, {"gametimer", 20}, {"currentWin", 1234.5}});
    EXPECT_EQ(TestSupport::Need(Timer().todaywin, "todaywin").text, "1234.5");
    EXPECT_EQ(Countdown(), "20");
    EXPECT_TRUE(SpotsOn());
}

} // namespace

// Every launch, pause and reload joins mid-round: while the player may bet,
// the countdown shows how long, and "wait for the next round" would be wrong.
TEST_F(Zorel_TimerTest, JoinedWhileBettingIsOpenTheCountdownShowsInPlaceOfTheWaitText)
{
    struct Case {
        int secondsLeft;
        bool countdown;
    };
    // All four snapshots reach the same screen in turn, so the last two must also undo what the
    // first two showed. Two seconds is the least that still counts as open betting.
    for (const Case c : {Case{20, true}, Case{2, true}, Case{1, false}, Case{0, false}}) {
        Deliver("OnCurrentTimer", {{"RoundCount", 5}, {"gametimer", c.secondsLeft}});
        EXPECT_EQ(Shown("countdownTxt"), c.countdown) << c.secondsLeft;
        EXPECT_EQ(Shown("waittext"), !c.countdown) << c.secondsLeft;
        EXPECT_EQ(SpotsOn(), c.countdown) << c.secondsLeft;
    }
}
