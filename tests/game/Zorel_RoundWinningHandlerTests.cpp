/*
 * Plays round results into the winning handler and follows what the screen does with them over the
 * next seconds. Result builds the server's JSON; OnWin takes balance, stake and win from the entry
 * of the user id "me", fills the panel and the winner slots at once, and leaves the ring, the
 * closing of the panel and the history to timed steps. Tests therefore step the clock and look at
 * named objects in between. The table, the timer and the stored preferences are shared with the
 * handler, so some tests set them first and check what a result leaves there.
 */
#include "game/Zorel_RoundWinningHandler.h"

#include <limits>
#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "BoardsTestKit.h"
#include "engine/core/ui/Image.h"
#include "engine/image/Image.h"
#include "engine/image/Textures.h"
#include "game/Zorel_CardController.h"
#include "support/FrameLoop.h"
#include "support/TestServer.h"

namespace {

using Zorel::Gameplay::Zorel_CardController;
using Zorel::Gameplay::Zorel_RoundWinningHandler;

// One player's line in a result. The balance is text, as in the payload, which lets a test send
// one that is no number.
struct Entry {
    std::string userId;
    int bat = 0;
    double win = 0;
    std::string balance;
    std::string name;
    std::string picture;
};

// The defaults leave the history empty and the round count at 41, so a test names only what it is
// about.
boost::json::value Result(int winNo, const std::vector<Entry>& entries, std::vector<int> history = {},
                          int roundCount = 41)
{
    boost::json::array users;
    for (const Entry& e : entries) {
        users.push_back({{"userId", e.userId},
                         {"bat", e.bat},
                         {"win", e.win},
                         {"balance", e.balance},
                         {"user", {{"name", e.name}, {"profile_pic", e.picture}}}});
    }
    boost::json::array wins(history.begin(), history.end());
    return {{"RoundCount", roundCount}, {"userIds", users}, {"winNo", winNo}, {"previousWin_single", wins}};
}

class Zorel_RoundWinningHandlerTest : public BoardsTest::World {
protected:
    void SetUp() override
    {
        World::SetUp();
        BuildBoards();
        handler = Zorel_RoundWinningHandler::Instance.Get();
        ASSERT_NE(handler, nullptr);
    }
    // An object without an image gives a readable text instead of a null access, so the comparison
    // fails with a message.
    std::string SpriteOf(const std::string& name) const
    {
        auto* image = Object(name)->GetComponent<Engine::UI::Image>();
        return image != nullptr ? image->sprite : "<no image>";
    }
    // Sprites of the shown history slots, slot order ("-" for a hidden one).
    std::vector<std::string> History() const
    {
        std::vector<std::string> shown;
        for (size_t i = 0; i < Zorel_RoundWinningHandler::historySlotCount; ++i) {
            const std::string name = "previousWins/" + std::to_string(i);
            shown.push_back(Shown(name) ? SpriteOf(name) : "-");
        }
        return shown;
    }

    Zorel_RoundWinningHandler* handler = nullptr;
};

TEST_F(Zorel_RoundWinningHandlerTest, WinShowsPanelBlinksRingOnScheduleThenHandsTheWinOn)
{
    table->balance = 1000;
    // The new balance is the server's text 1060.5 taken as it is; it is not worked out from the
    // old 1000, the stake of 60 and the win of 120.
    handler->OnWin(Result(3, {{"me", 60, 120, "1060.5", "Me", ""}}));
    EXPECT_DOUBLE_EQ(table->balance, 1060.5);
    EXPECT_EQ(SpriteOf("Win_Image"), "tomato");
    EXPECT_TRUE(Shown("win_amount_desc"));
    EXPECT_FALSE(Shown("No_Win_Description"));
    EXPECT_EQ(TextOf("Win_amount_text"), "120");
    EXPECT_EQ(TextOf("Total_Bet_text"), "60");

    // What must be visible at a moment counted from the result. The ring is dark at both 1.4 s and
    // 1.8 s because the pause between the blinks is longer there.
    struct Step {
        double at;
        bool ring;
        bool panel;
    };
    // Times from the result; in needle mode the wheel routine ends at once.
    const Step steps[] = {{0.2, true, true},  {0.6, false, true}, {1.0, true, true},  {1.4, false, true},
                          {1.8, false, true}, {2.2, true, true},  {2.6, false, true}, {3.0, true, true},
                          {4.6, true, true},  {5.0, false, false}};
    double now = 0;
    for (const Step& step : steps) {
        // Times in the table are absolute while Advance is relative: from 0.2 to 0.6 the clock
        // moves 0.4.
        Advance(step.at - now);
        now = step.at;
        EXPECT_EQ(Shown("WinningRing/3"), step.ring) << "at " << step.at;
        EXPECT_EQ(Shown("Win_Panel"), step.panel) << "at " << step.at;
    }
    // Once the panel has closed, the win goes on to the separate win text and the round's stake is
    // cleared. The lamp of item 3 stays dark, since the chase light belongs to the mode without a
    // needle.
    EXPECT_TRUE(Shown("Win_Text_base"));
    EXPECT_EQ(TextOf("Win_Amount_text"), "+ 120");
    EXPECT_DOUBLE_EQ(handler->total_bet, 0);
    EXPECT_FALSE(Shown("owlimages/3"));
}

TEST_F(Zorel_RoundWinningHandlerTest, WinnerSlotsShowTheFirstThreeWinnersInServerOrder)
{
    struct Case {
        std::vector<double> wins; // one entry per player, in the server's order
        std::vector<bool> slots;
        bool noWinText;
        std::vector<std::string> names;
    };
    // With wins of 0, 7, 0 and 3 the players N1 and N3 move up into the first two slots and the
    // third stays hidden. With five winners the slots go to N0, N1 and N2, so N4's win of 4 is
    // left out although it beats N1's win of 1.
    const Case cases[] = {
        {{}, {false, false, false}, true, {}},
        // A player who won nothing is no winner: after a loss nobody is listed.
        {{0, 0}, {false, false, false}, true, {}},
        {{0, 7, 0, 3}, {true, true, false}, false, {"N1", "N3"}},
        {{5, 1, 9, 2, 4}, {true, true, true}, false, {"N0", "N1", "N2"}},
    };
    // The cases share one handler and no time passes between them, so the names and the no-winner
    // text of one result must be replaced by the next, not added to.
    for (const Case& c : cases) {
        std::vector<Entry> entries;
        for (size_t i = 0; i < c.wins.size(); ++i)
            entries.push_back({"p" + std::to_string(i), 10, c.wins[i], "0", "N" + std::to_string(i), ""});
        handler->OnWin(Result(1, entries));
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(Shown("TopWinner3/" + std::to_string(k)), c.slots[k]) << c.wins.size() << " slot " << k;
        EXPECT_EQ(Shown("noWinText"), c.noWinText) << c.wins.size();
        EXPECT_EQ(handler->winnerNames, c.names) << c.wins.size();
        if (c.noWinText) {
            EXPECT_EQ(TextOf("noWinText"), "No winners this round");
        }
    }
    // The last case: not sorted by win, the server's order kept.
    EXPECT_EQ(TextOf("Winner1Name"), "N0");
    EXPECT_EQ(TextOf("Winner1WinCoins"), "5");
    EXPECT_EQ(TextOf("Winner3Name"), "N2");
    // An empty picture address gives the default sprite.
    EXPECT_EQ(SpriteOf("Winner1Dp"), handler->DefaultSprite);
}

// The panel shows what the server took: the player's own entry, or no stake
// at all when the result does not list the player.
TEST_F(Zorel_RoundWinningHandlerTest, ThePanelShowsWhatTheServerTookAndNoLossWithoutAStake)
{
    // The group is the one description that must be visible. An empty note marks the lost stake,
    // where the amount is checked instead.
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        bool refused;
        const char* group;
        std::string note;
        double balanceAfter;
    };
    // The note is a fixed sentence followed by the table's refusalMessage on a line of its own.
    const std::string refused = "Your bets were not placed. Nothing was taken.\nNot enough balance for these bets";
    const Case cases[] = {
        {"sent but not listed",
         {{"other", 50, 0, "10", "O", ""}},
         false,
         "No_Bet_Description",
         "No bet this round",
         500},
        {"listed without a stake",
         {{"me", 0, 0, "500", "Me", ""}},
         false,
         "No_Bet_Description",
         "No bet this round",
         500},
        {"refused by the server", {}, true, "No_Bet_Description", refused, 500},
        {"a stake that lost", {{"me", 30, 0, "470", "Me", ""}}, false, "No_Win_Description", "", 470},
    };
    for (const Case& c : cases) {
        table->balance = 500;
        // What the table sent this round, which the server may not have taken.
        handler->total_bet = 18000;
        table->betsRefused = c.refused;
        table->refusalMessage = c.refused ? "Not enough balance for these bets" : "";
        handler->OnWin(Result(2, c.entries));
        Advance(0.1);
        // Exactly one of the three descriptions may show, so the other two are checked as hidden
        // too.
        for (const char* group : {"win_amount_desc", "No_Win_Description", "No_Bet_Description"})
            EXPECT_EQ(Shown(group), std::string(group) == c.group) << c.what << ": " << group;
        if (!c.note.empty()) {
            EXPECT_EQ(TextOf("No_Bet_text"), c.note) << c.what;
        } else {
            EXPECT_EQ(TextOf("Lost_amount_text"), "30") << c.what;
        }
        // Nothing was charged that the panel does not show.
        EXPECT_DOUBLE_EQ(table->balance, c.balanceAfter) << c.what;
        // Lets this case's sequence run out before the next one starts. With no win there is
        // nothing to hand on to the win text.
        Advance(5.0);
        EXPECT_FALSE(Shown("Win_Text_base")) << c.what;
    }
}

TEST_F(Zorel_RoundWinningHandlerTest, OwnEntryIsFoundWhereverItIsListed)
{
    table->balance = 500;
    // The player's own entry is third, so neither the order nor the larger wins of the others may
    // decide whose figures are used. The stake of 30 brought no win, which fits the 470 the server
    // sent after a balance of 500.
    handler->OnWin(
        Result(4, {{"a", 10, 90, "9000", "A", ""}, {"b", 20, 80, "8000", "B", ""}, {"me", 30, 0, "470", "Me", ""}}));
    EXPECT_DOUBLE_EQ(table->balance, 470);
    EXPECT_DOUBLE_EQ(handler->win_amount, 0);
    EXPECT_DOUBLE_EQ(handler->total_bet, 30);
    EXPECT_TRUE(Shown("No_Win_Description"));
    EXPECT_EQ(TextOf("Lost_Bet_text"), "30");
    Advance(5.0);
    EXPECT_FALSE(Shown("Win_Text_base"));
}

TEST_F(Zorel_RoundWinningHandlerTest, BalanceThatIsNoNumberLeavesTheShownBalance)
{
    table->balance = 800;
    // The text starts with digits, so a conversion that stops at the first letter would set the
    // balance to 12. The whole text has to be a number.
    handler->OnWin(Result(0, {{"me", 10, 0, "12abc", "Me", ""}}));
    EXPECT_DOUBLE_EQ(table->balance, 800);
    EXPECT_TRUE(log.Contains("12abc"));
}

TEST_F(Zorel_RoundWinningHandlerTest, WinNumbersOutsideTheTenShowNothingButTheRestRuns)
{
    // Valid numbers run from 0 to 9, so -1 and 10 are the nearest ones outside. The largest int
    // would overflow if anything were added to it before the range check.
    for (int winNo : {-1, 10, 12, std::numeric_limits<int>::max()}) {
        log.Clear();
        handler->OnWin(Result(winNo, {{"x", 10, 5, "1", "X", ""}}, {1, 2}));
        EXPECT_EQ(log.Count("Invalid Win No"), 1u) << winNo;
        // Goes past the five seconds the history waits. Of the values 1 and 2 the last is the
        // newest, so slot 0 shows the sprite of 2.
        Advance(5.1);
        EXPECT_FALSE(Shown("Win_Panel")) << winNo;
        EXPECT_TRUE(Shown("TopWinner3/0")) << winNo;
        EXPECT_EQ(History()[0], "cabbage") << winNo;
    }
}

TEST_F(Zorel_RoundWinningHandlerTest, GroupResultShowsItsRingWithoutTurningTheNeedle)
{
    // 8 and 9 stand for groups of items. They have a ring and a sprite but no place for the
    // needle, which must still be at 0.
    for (int winNo : {8, 9}) {
        handler->OnWin(Result(winNo, {}));
        Advance(0.2);
        EXPECT_TRUE(Shown("WinningRing/" + std::to_string(winNo))) << winNo;
        EXPECT_EQ(SpriteOf("Win_Image"), winNo == 8 ? "veg" : "nonveg");
        EXPECT_FLOAT_EQ(Object("needle")->transform().eulerAngles().z, 0.0f);
        Advance(5.0);
    }
}

TEST_F(Zorel_RoundWinningHandlerTest, ResultClearsTheStoredRoundAndStoresTheNextRound)
{
    struct Case {
        int roundCount;
        int storedRound;
    };
    // The next round is the count plus one, so 41 stores 42. The largest int has no next number,
    // and there the 7 stored before stays.
    const Case cases[] = {{41, 42}, {0, 1}, {std::numeric_limits<int>::max(), 7}};
    for (const Case& c : cases) {
        Engine::PlayerPrefs::SetInt("RoundNumber", 7);
        Engine::PlayerPrefs::SetInt("isBetPlaced", 1);
        Engine::PlayerPrefs::SetInt("isBetSentServer", 1);
        Engine::PlayerPrefs::SetInt("CarrotBets", 70);
        Engine::PlayerPrefs::SetInt("ChickenBets", 10);
        handler->OnWin(Result(1, {}, {}, c.roundCount));
        EXPECT_EQ(Engine::PlayerPrefs::GetInt("RoundNumber"), c.storedRound) << c.roundCount;
        // The fallback of -1 tells a key stored as 0 from a key that is gone: the result must
        // write zeros, not delete the keys.
        for (const char* key : {"isBetPlaced", "isBetSentServer", "CarrotBets", "ChickenBets"})
            EXPECT_EQ(Engine::PlayerPrefs::GetInt(key, -1), 0) << key;
    }
}

TEST_F(Zorel_RoundWinningHandlerTest, UnreadableResultOnlyResetsTheRound)
{
    Engine::PlayerPrefs::SetInt("RoundNumber", 7);
    Engine::PlayerPrefs::SetInt("CarrotBets", 70);
    timer->is_a_FirstRound = true;
    // The first text does not parse; the other two are valid JSON but no objects. With no round
    // count to read the stored 7 stays, while the bets read 0 and the first-round mark is off.
    for (const char* payload : {"not json", "[1,2]", "42"}) {
        handler->OnWin(std::string_view(payload));
        EXPECT_EQ(Engine::PlayerPrefs::GetInt("CarrotBets", -1), 0);
        EXPECT_EQ(Engine::PlayerPrefs::GetInt("RoundNumber"), 7);
        EXPECT_FALSE(timer->is_a_FirstRound);
        Advance(0.5);
        EXPECT_FALSE(Shown("Win_Panel")) << payload;
    }
}

// Oldest first: the newest nine are 3, 4, 5, 6, 8, 42, 9, 0, -3, shown newest first.
const std::vector<int> kTwelveWins{7, 7, 7, 3, 4, 5, 6, 8, 42, 9, 0, -3};
// The newest value, -3, and the 42 name no item, so slots 0 and 3 stay hidden and the others do
// not close up. The three leading 7s are older than the newest nine and drop out.
const std::vector<std::string> kNewestNine{"-", "carrot", "nonveg", "-", "veg", "pizza", "hotdog", "roll", "tomato"};

TEST_F(Zorel_RoundWinningHandlerTest, ResultHistoryShowsTheNewestNineAfterFiveSeconds)
{
    handler->OnWin(Result(1, {}, kTwelveWins));
    // The checks at 4.9 s and 5.1 s enclose the delay, so the slots must still be empty just
    // before it ends.
    Advance(4.9);
    EXPECT_EQ(History(), std::vector<std::string>(9, "-"));
    Advance(0.2);
    EXPECT_EQ(History(), kNewestNine);
    // One line each for -3 and 42.
    EXPECT_EQ(log.Count("history value out of range"), 2u);
}

TEST_F(Zorel_RoundWinningHandlerTest, SnapshotShowsTodaysWinAndHistoryAfterOneSecond)
{
    boost::json::value snapshot{{"previousWins", boost::json::array(kTwelveWins.begin(), kTwelveWins.end())},
                                {"currentWin", 250.5}};
    handler->StartCoroutine(handler->SetWinNumbers(snapshot));
    Advance(0.9);
    EXPECT_EQ(TextOf("TodayWinText"), "0");
    Advance(0.2);
    EXPECT_EQ(TextOf("TodayWinText"), "250.5");
    EXPECT_EQ(History(), kNewestNine);

    // A snapshot that does not read changes nothing.
    handler->StartCoroutine(handler->SetWinNumbers(boost::json::value("garbage")));
    // Waits past the one-second delay, as a late write would otherwise go unseen.
    Advance(1.1);
    EXPECT_EQ(TextOf("TodayWinText"), "250.5");
    EXPECT_EQ(History(), kNewestNine);
}

TEST_F(Zorel_RoundWinningHandlerTest, LaterResultOverridesTheFiguresOfAnEarlierSequence)
{
    handler->OnWin(Result(1, {{"me", 10, 100, "1100", "Me", ""}}));
    Advance(2.0);
    // Both sequences now run side by side and share the handler's figures. The first began 2.0 s
    // earlier, so after 2.9 s more it is at 4.9 s and closes the panel while the second is only at
    // 2.9 s.
    handler->OnWin(Result(2, {{"me", 20, 300, "1400", "Me", ""}}));
    EXPECT_EQ(TextOf("Win_amount_text"), "300");
    // The first sequence ends at 4.8 s and passes on the later figures.
    Advance(2.9);
    EXPECT_FALSE(Shown("Win_Panel"));
    EXPECT_TRUE(Shown("Win_Text_base"));
    EXPECT_EQ(TextOf("Win_Amount_text"), "+ 300");
    EXPECT_DOUBLE_EQ(table->balance, 1400);
}

TEST_F(Zorel_RoundWinningHandlerTest, TimeUpMarkIsSetAtTimeUpAndClearedAtCountdownStart)
{
    // The timer's events are raised directly, so the handler must have subscribed to both by now.
    timer->onTimeUp.Invoke();
    EXPECT_TRUE(handler->isTimeUp);
    timer->onCountDownStart.Invoke();
    EXPECT_FALSE(handler->isTimeUp);
}

// A real picture of 2 by 2 pixels with four bytes each, 16 in all, encoded and given as a string
// for use as a reply body.
std::string PngBytes()
{
    Engine::Image image{2, 2, std::vector<uint8_t>(16, 200)};
    auto bytes = Engine::EncodePng(image);
    return {bytes.begin(), bytes.end()};
}

TEST_F(Zorel_RoundWinningHandlerTest, WinnerPicturesComeFromTheirAddressesOrTheDefault)
{
    // The slots meet three outcomes: a picture that loads, an address answered with 404, and no
    // address at all.
    HttpTest::TestServer server([](const HttpTest::Received& request) {
        if (request.target == "/a.png")
            return HttpTest::Reply{200, PngBytes(), {{"Content-Type", "image/png"}}, {}, false};
        return HttpTest::Reply{404, "", {}, {}, false};
    });
    auto* second = Object("Winner2Dp")->GetComponent<Engine::UI::Image>();
    // A sprite already in the slot must survive the failed download. It differs from the default
    // so that a fallback to the default would be noticed.
    second->sprite = "avatar_7";
    handler->OnWin(Result(1, {{"a", 1, 1, "1", "A", server.Url("/a.png")},
                              {"b", 1, 1, "1", "B", server.Url("/none")},
                              {"c", 1, 1, "1", "C", ""}}));
    // Without an address nothing has to be fetched, so the default is there at once, and the
    // server is later asked for two requests, not three.
    EXPECT_EQ(SpriteOf("Winner3Dp"), handler->DefaultSprite);
    // A name that starts with "tex:" belongs to a downloaded texture; rfind limited to position 0
    // tests for that beginning.
    ASSERT_TRUE(TestSupport::RunFramesUntil(*runtime, [&] { return SpriteOf("Winner1Dp").rfind("tex:", 0) == 0; }));
    ASSERT_TRUE(server.WaitForRequests(2, 10.0));
    // Gives the answer to the second request some frames to be handled before its slot is looked
    // at.
    runtime->RunFrames(3);
    EXPECT_EQ(second->sprite, "avatar_7");
    // A picture fetched again replaces the slot's texture instead of piling up.
    const size_t textures = Engine::Textures::Main().Count();
    // The second download gets a new name, which shows when it has arrived. The texture count must
    // then equal the one before, so the old texture has to be released.
    const std::string first = SpriteOf("Winner1Dp");
    handler->OnWin(Result(1, {{"a", 1, 1, "1", "A", server.Url("/a.png")}}));
    ASSERT_TRUE(TestSupport::RunFramesUntil(*runtime, [&] { return SpriteOf("Winner1Dp") != first; }));
    EXPECT_EQ(Engine::Textures::Main().Count(), textures);
}

} // namespace
