/*
 * Tests the leader board panel with queued button presses and hand-made server answers. The
 * fixture opens the panel, then swaps its send function for one that stores each request with its
 * acknowledgement callback. A test either lets the two-second request delay pass and calls a
 * stored callback, or hands an answer straight to HandleAction, and then reads rows, labels and
 * sprites from the object tree. The boards, the chosen tab and the week countdown are state on the
 * screen object, and several tests check what closing the panel clears and what it keeps.
 */
#include "game/LeaderBoardScreen.h"

#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "BoardsTestKit.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/ListView.h"
#include "engine/core/ui/ScrollRect.h"
#include "game/Zorel_RoundWinningHandler.h"

namespace {

using Zorel::Gameplay::LeaderBoardScreen;

// A board of `rows` rows named R1.. with amounts 1000 down; `self` (1-based,
// 0 = none) is the local player's row.
boost::json::array Board(int rows, int self)
{
    // Row i carries 1000 - i, so R1 has 999 and R2 has 998. The userId "me" is the one the screen
    // sends in its own request.
    boost::json::array board;
    for (int i = 1; i <= rows; ++i) {
        board.push_back({{"amount", 1000 - i},
                         {"userId", i == self ? "me" : "u" + std::to_string(i)},
                         {"name", "R" + std::to_string(i)},
                         {"profile_pic", ""}});
    }
    return board;
}

// The acknowledgement: an array holding the one board response.
boost::json::value Ack(boost::json::array weekly, boost::json::array daily, double timeMs = 90'061'000,
                       int prize = 5000)
{
    // The default time of 90,061,000 ms is 90,061 seconds, or 86,400 + 3,600 + 60 + 1: one day,
    // one hour, one minute and one second.
    boost::json::object response{{"weekly", std::move(weekly)},
                                 {"daily", std::move(daily)},
                                 {"userInfo", {{"name", "Me"}, {"profile_pic", ""}}},
                                 {"lastWinner", {{"name", "Last"}, {"prize", 700}, {"amount", 900}}},
                                 {"weeklyAmount", 4321},
                                 {"prize", prize},
                                 {"time", timeMs}};
    return boost::json::array{response};
}

class LeaderBoardScreenTest : public BoardsTest::World {
protected:
    void SetUp() override
    {
        World::SetUp();
        BuildBoards();
        panel = Object("LeaderBoardScreen");
        ASSERT_TRUE(runtime->QueuePress("OpenLeaderBoard"));
        runtime->RunFrames(1);
        screen = LeaderBoardScreen::instance.Get();
        ASSERT_NE(screen, nullptr);
        // Replacing the sender this late still catches the first request, because that waits two
        // seconds and just one frame has run since the press. Nothing is answered until a test
        // calls acks[n], which belongs to sent[n].
        screen->sendWinnerList = [this](std::string json, std::function<void(const boost::json::value&)> ack) {
            sent.push_back(std::move(json));
            acks.push_back(std::move(ack));
        };
    }
    // Rows the list view shows: "rank name amount" of each shown row.
    std::vector<std::string> Rows(const std::string& view) const
    {
        std::vector<std::string> rows;
        // Slots are named view/0, view/1 and so on, and the first missing one ends the scan. An
        // inactive slot is skipped and does not end it, so active rows after it still count.
        for (size_t slot = 0;; ++slot) {
            const std::string row = view + "/" + std::to_string(slot);
            Engine::GameObject* object = root->FindChild(row);
            if (object == nullptr)
                break;
            if (object->activeSelf())
                rows.push_back(TextOf(row + "/UserRank") + " " + TextOf(row + "/Username") + " " +
                               TextOf(row + "/winAmount"));
        }
        return rows;
    }

    Engine::GameObject* panel = nullptr;
    LeaderBoardScreen* screen = nullptr;
    std::vector<std::string> sent;
    std::vector<std::function<void(const boost::json::value&)>> acks;
};

TEST_F(LeaderBoardScreenTest, ShowingThePanelAsksForTheBoardsAfterTwoSeconds)
{
    Advance(1.9);
    EXPECT_TRUE(sent.empty());
    Advance(0.2);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], R"({"userId":"me"})");
    acks[0](Ack(Board(3, 0), Board(2, 0)));
    EXPECT_EQ(Rows("DailyDynamicView"), (std::vector<std::string>{"1 R1 999", "2 R2 998"}));
    EXPECT_FALSE(Shown("WeeklyDynamicView"));
    EXPECT_FALSE(Shown("Loadingbg"));
}

TEST_F(LeaderBoardScreenTest, OwnRankIsTheLastMatchingRowOrOnePastTheBoard)
{
    // The daily amount is taken from this label, while the weekly one comes from weeklyAmount,
    // 4321, in the answer.
    Need<Engine::UI::Text>("TodayWinText").text = "321";
    struct Case {
        bool weekly;
        int rows;
        int self;
        std::string rank;
        std::string amount;
    };
    // An empty board gives the player no place: no stray "0" for a rank.
    const Case cases[] = {
        {true, 25, 7, "7", "4321"}, {false, 25, 0, "26", "321"}, {false, 0, 0, "-", "321"}, {true, 0, 0, "-", "4321"}};
    for (const Case& c : cases) {
        screen->isWeekly = c.weekly;
        // Both boards are the same, so isWeekly alone decides the amount and the view. With 25
        // rows and no own row the rank is 25 + 1 = 26.
        screen->HandleAction(Ack(Board(c.rows, c.self), Board(c.rows, c.self)));
        EXPECT_EQ(TextOf("selfRank"), c.rank) << c.weekly << c.rows;
        EXPECT_EQ(TextOf("selfAmount"), c.amount) << c.weekly << c.rows;
        EXPECT_EQ(TextOf("selfName"), "Me");
        EXPECT_EQ(Shown("WeeklyDynamicView"), c.weekly);
    }
    EXPECT_EQ(TextOf("LastWinnername"), "Last");
    EXPECT_EQ(TextOf("lastwinnerprize"), "700");
    EXPECT_EQ(TextOf("lastwinneramount"), "900");
    EXPECT_TRUE(Shown("LastWinnerFigures"));
    EXPECT_EQ(TextOf("thisWeekPrize"), "Prize : 5000");
}

TEST_F(LeaderBoardScreenTest, WeekCountdownCountsFromTheFirstResponseOnly)
{
    screen->HandleAction(Ack(Board(1, 0), Board(1, 0)));
    EXPECT_EQ(TextOf("thisweektimer"), "01d:01h:01m:01s");
    Advance(1.05);
    EXPECT_EQ(TextOf("thisweektimer"), "01d:01h:01m:00s");
    // The second answer offers 5 seconds and a new prize. The prize is taken, but the running
    // countdown goes on from its own value, so the next tick shows 59 seconds and not 4.
    screen->HandleAction(Ack(Board(1, 0), Board(1, 0), 5'000, 9000));
    EXPECT_EQ(TextOf("thisWeekPrize"), "Prize : 9000");
    EXPECT_TRUE(log.Contains("timer is already set True"));
    Advance(1.0);
    EXPECT_EQ(TextOf("thisweektimer"), "01d:01h:00m:59s");
}

TEST_F(LeaderBoardScreenTest, ShortTimeLeavesTheLabelAndAnEndedCountdownKeepsItsLastText)
{
    screen->thisweektimer->text = "before";
    // 999 ms holds no whole second, so no countdown starts and a later answer can still set one.
    screen->HandleAction(Ack(Board(1, 0), Board(1, 0), 999));
    EXPECT_EQ(TextOf("thisweektimer"), "before");
    EXPECT_FALSE(screen->isTimerSet);
    // 2,500 ms is cut to 2 whole seconds. The label shows 02, then 01 after a second, and the
    // countdown ends at the next tick without writing 00.
    screen->HandleAction(Ack(Board(1, 0), Board(1, 0), 2'500));
    EXPECT_EQ(TextOf("thisweektimer"), "00d:00h:00m:02s");
    Advance(2.1);
    EXPECT_EQ(TextOf("thisweektimer"), "00d:00h:00m:01s");
    EXPECT_FALSE(screen->isTimerSet);
}

TEST(LeaderBoardScreenFormat, CountdownTextHasTwoDigitsAtLeastPerPart)
{
    struct Case {
        int64_t seconds;
        const char* text;
    };
    // The 123 days show that two digits are a minimum: a longer number is not cut.
    for (const Case& c : {Case{90061, "01d:01h:01m:01s"}, Case{59, "00d:00h:00m:59s"}, Case{86399, "00d:23h:59m:59s"},
                          Case{86400LL * 123, "123d:00h:00m:00s"}})
        EXPECT_EQ(LeaderBoardScreen::CountdownText(c.seconds), c.text) << c.seconds;
}

TEST_F(LeaderBoardScreenTest, HidingEndsTheCountdownSoTheNextShowStartsAFreshOne)
{
    screen->HandleAction(Ack(Board(1, 0), Board(1, 0)));
    ASSERT_TRUE(runtime->QueuePress("OnExitTopWinnerPanel"));
    runtime->RunFrames(1);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(screen->isTimerSet);
    EXPECT_TRUE(screen->dailyUsers.empty());

    panel->SetActive(true);
    // Had the old countdown survived the hiding, this answer would leave the timer alone and the
    // label would still show about one day.
    screen->HandleAction(Ack(Board(1, 0), Board(1, 0), 10'000));
    EXPECT_EQ(TextOf("thisweektimer"), "00d:00h:00m:10s");
}

TEST_F(LeaderBoardScreenTest, TabsSelectTheBoardAndAskAgain)
{
    ASSERT_TRUE(runtime->QueuePress("ShowWeeklyList"));
    runtime->RunFrames(1);
    EXPECT_TRUE(screen->isWeekly);
    EXPECT_TRUE(Shown("Loadingbg"));
    Advance(2.1);
    // The request of the showing and the one of the tab.
    ASSERT_EQ(acks.size(), 2u);
    acks[1](Ack(Board(3, 2), Board(1, 0)));
    EXPECT_EQ(Rows("WeeklyDynamicView"), (std::vector<std::string>{"1 R1 999", "2 R2 998", "3 R3 997"}));
    EXPECT_EQ(TextOf("selfRank"), "2");
    EXPECT_FALSE(Shown("Loadingbg"));
}

TEST_F(LeaderBoardScreenTest, TheSelectedTabIsLitAndAnEmptyBoardSaysSo)
{
    auto sprite = [&](const char* name) { return Need<Engine::UI::Image>(name).sprite; };
    EXPECT_EQ(sprite("ShowDailyList"), "tab_on");
    EXPECT_EQ(sprite("ShowWeeklyList"), "tab_off");
    screen->HandleAction(Ack(Board(0, 0), Board(0, 0)));
    EXPECT_TRUE(Shown("emptyBoardText"));
    EXPECT_EQ(TextOf("emptyBoardText"), "No winners yet today");

    // The tab lights at the press, before the answer comes.
    ASSERT_TRUE(runtime->QueuePress("ShowWeeklyList"));
    runtime->RunFrames(1);
    EXPECT_EQ(sprite("ShowDailyList"), "tab_off");
    EXPECT_EQ(sprite("ShowWeeklyList"), "tab_on");
    // Here the weekly board is empty while the daily one has rows, and the next answer reverses
    // this, so the message must follow the chosen tab and not the other board.
    screen->HandleAction(Ack(Board(0, 0), Board(2, 0)));
    EXPECT_EQ(TextOf("emptyBoardText"), "No winners yet this week");
    screen->HandleAction(Ack(Board(2, 0), Board(0, 0)));
    EXPECT_FALSE(Shown("emptyBoardText"));
    EXPECT_EQ(Rows("WeeklyDynamicView").size(), 2u);

    // Shown again, the panel lights the board it shows.
    ASSERT_TRUE(runtime->QueuePress("OnExitTopWinnerPanel"));
    runtime->RunFrames(1);
    ASSERT_TRUE(runtime->QueuePress("OpenLeaderBoard"));
    runtime->RunFrames(1);
    // The chosen tab outlives the closing, unlike the rows and the countdown.
    EXPECT_EQ(sprite("ShowWeeklyList"), "tab_on");
}

TEST_F(LeaderBoardScreenTest, ALastWinnerWhoWonNothingReadsAsNoWinnerYet)
{
    boost::json::value ack = Ack(Board(1, 0), Board(1, 0));
    // Overwrites just the lastWinner entry, so the rest stays a normal answer, and the name sent
    // with the zero figures must not reach the label.
    ack.as_array()[0].as_object()["lastWinner"] = {
        {"name", "Demo player"}, {"prize", 0}, {"amount", 0}, {"userId", ""}};
    screen->HandleAction(ack);
    EXPECT_EQ(TextOf("LastWinnername"), "No winner yet");
    EXPECT_EQ(TextOf("lastwinnerprize"), "");
    EXPECT_EQ(TextOf("lastwinneramount"), "");
    EXPECT_FALSE(Shown("LastWinnerFigures"));
}

TEST_F(LeaderBoardScreenTest, UnreadableAcknowledgementFillsNothing)
{
    screen->HandleAction(Ack(Board(2, 0), Board(2, 0)));
    // None of these is an array holding a response object, and one is not JSON at all. The two
    // rows filled before must remain each time.
    for (const char* text : {"[]", "[1,2]", "{}", "[\"x\"]", "not json"}) {
        screen->HandleAction(std::string_view(text));
        EXPECT_EQ(screen->dailyUsers.size(), 2u) << text;
    }
}

TEST_F(LeaderBoardScreenTest, ClosingEmptiesBothBoardsAndTheyFillAgainWhenShownAgain)
{
    screen->HandleAction(Ack(Board(3, 0), Board(3, 0)));
    ASSERT_TRUE(runtime->QueuePress("OnExitTopWinnerPanel"));
    runtime->RunFrames(1);
    EXPECT_TRUE(screen->weeklyUsers.empty());
    // Rows checks each row's own active flag, so hiding the panel alone would not make this empty;
    // the rows themselves must be cleared.
    EXPECT_TRUE(Rows("DailyDynamicView").empty());
    ASSERT_TRUE(runtime->QueuePress("OpenLeaderBoard"));
    runtime->RunFrames(1);
    screen->HandleAction(Ack(Board(2, 0), Board(2, 0)));
    EXPECT_EQ(Rows("DailyDynamicView").size(), 2u);
}

} // namespace
