// The layout check over the game screen: the whole screen of the scene
// builder, driven through a round and with each panel opened in turn, is
// checked at the reference size in every state a player meets.

#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "GameScreenTestKit.h"
#include "engine/http/Response.h"
#include "game/CoinSellerList.h"
#include "game/LeaderBoardScreen.h"
#include "support/LayoutCheck.h"

namespace {

using Zorel::Gameplay::LeaderBoardScreen;

// Names as long as the server lets players choose them.
constexpr const char* kLongName = "Alexandrina Kovalenko";

// One player's line in the round result: the total staked, the amount won and the balance, which
// is sent as text.
struct Entry {
    std::string userId;
    int bat = 0;
    double win = 0;
    std::string balance;
    std::string name;
};

// The history holds each win number from 0 to 9 at least once, so every kind of history picture is
// laid out.
boost::json::value Result(int winNo, const std::vector<Entry>& entries, int roundCount = 41)
{
    boost::json::array users;
    for (const Entry& e : entries) {
        users.push_back({{"userId", e.userId},
                         {"bat", e.bat},
                         {"win", e.win},
                         {"balance", e.balance},
                         {"user", {{"name", e.name}, {"profile_pic", ""}}}});
    }
    return {{"RoundCount", roundCount},
            {"userIds", users},
            {"winNo", winNo},
            {"previousWin_single", boost::json::array{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 3, 1}}};
}

// Amounts fall by one from 999999, row 2 is the player's own and odd rows carry the long name. For
// i = 1 that gives "u1" with the long name, for i = 2 it gives "me" with "R2".
boost::json::array Board(int rows)
{
    boost::json::array board;
    for (int i = 1; i <= rows; ++i) {
        board.push_back({{"amount", 1'000'000 - i},
                         {"userId", i == 2 ? "me" : "u" + std::to_string(i)},
                         {"name", i % 2 == 1 ? kLongName : "R" + std::to_string(i)},
                         {"profile_pic", ""}});
    }
    return board;
}

boost::json::value BoardAck(int weeklyRows, int dailyRows)
{
    boost::json::object response{{"weekly", Board(weeklyRows)},
                                 {"daily", Board(dailyRows)},
                                 {"userInfo", {{"name", kLongName}, {"profile_pic", ""}}},
                                 {"lastWinner", {{"name", kLongName}, {"prize", 100000}, {"amount", 9'876'543}}},
                                 {"weeklyAmount", 4321},
                                 {"prize", 100000},
                                 {"time", 363'661'000}};
    // The reply is wrapped in an array of one, the form in which the tests hand it to
    // HandleAction().
    return boost::json::array{response};
}

// Both game screens (they differ in look only).
class GameSceneLayout : public GameScreenTest::Screen, public ::testing::WithParamInterface<int> {
protected:
    // The balance is stored before the screen opens. Its size matters, as the round test spends it
    // down until a chip no longer fits.
    void SetUp() override
    {
        Screen::SetUp();
        Engine::PlayerPrefs::SetString("currentBalance", "98765");
        Open(GetParam());
    }
    // The layout of the screen as it stands, as one test expectation.
    void ExpectClean(const std::string& state)
    {
        // The notices that show for a moment over the screen.
        TestSupport::LayoutOptions options;
        options.overlays = {"roundBanner", "waittext", "balanceBoxText"};
        const auto faults = TestSupport::CheckLayout(options);
        EXPECT_TRUE(faults.empty()) << "in state \"" << state << "\":\n" << TestSupport::Describe(faults);
    }
    // The chip is chosen first, since the tap on the spot places whatever chip is selected. The
    // value must be one of the chip buttons, which are named by their amount.
    void Bet(const std::string& spot, int chip)
    {
        Press("BetValueSelect/" + std::to_string(chip));
        Press(spot);
    }
    // An empty name stands for no winner yet and sends an amount of zero with it.
    void TopWinners(const std::string& daily, const std::string& weekly)
    {
        Deliver("topWinner", {{"weekly", {{"amount", weekly.empty() ? 0 : 1'234'567}, {"name", weekly}}},
                              {"daily", {{"amount", daily.empty() ? 0 : 98'765}, {"name", daily}}}});
    }
};

TEST_P(GameSceneLayout, ARoundFromJoiningToTheNextLaysOutCleanly)
{
    // Each notice is checked while it shows.
    EXPECT_TRUE(Shown("waittext"));
    ExpectClean("joined, waiting for a round");
    TopWinners("", "");
    ExpectClean("no top winners yet");
    TopWinners(kLongName, "Demo player");
    ExpectClean("top winners with long names");

    StartRound();
    EXPECT_TRUE(Shown("roundBanner"));
    ExpectClean("betting opens");
    Bet("carrot", 100);
    Bet("pizza", 1000);
    Bet("chicken", 10);
    Bet("hotdog", 50);
    ExpectClean("chips on the table");
    // Short enough to catch the chips while they are still on their way to the spots.
    Advance(0.15);
    ExpectClean("chips flying");
    // Nine chips bring 90000 onto one spot, to try the label with a large total.
    for (int i = 0; i < 9; ++i)
        Bet("roll", 10000);
    ExpectClean("big totals on a spot");
    // The bets so far come to 1160 + 90000 = 91160, which leaves 7605 of the 98765. A chip of
    // 10000 no longer fits, so the balance notice must show.
    Bet("tomato", 10000);
    EXPECT_TRUE(Shown("balanceBoxText"));
    ExpectClean("not enough balance");
    Advance(2);
    ExpectClean("betting, chips settled");

    // With the two waits before it, this brings the time since the round started to a little over
    // 29 seconds, where betting has closed but the server has not yet announced the time up.
    Advance(27);
    EXPECT_EQ(TextOf("roundBannerText"), "Betting closed");
    EXPECT_TRUE(Shown("roundBanner"));
    ExpectClean("betting closed at the last second");
    Press("carrot");
    ExpectClean("a tap after betting closed");
    Deliver("OnTimeUp");
    ExpectClean("time up, the draw");
    Advance(3);

    // The player's stake of 91160 is the sum of the bets placed above. Number 7 is the chicken
    // spot, where the chip of 10 was laid.
    Deliver("OnWinNo", Result(7, {{"me", 91'160, 450, "98765", "Demo player"},
                                  {"u2", 5000, 125'000, "1", kLongName},
                                  {"u3", 100, 4500, "1", "Bo"}}));
    ExpectClean("the needle turns to the result");
    // The waits from here on step through the stages that follow a result, one check for each: the
    // panel, the pop-up and the screen after both.
    Advance(2);
    ExpectClean("the result panel with a win");
    Advance(2);
    ExpectClean("the win pop-up");
    Advance(2.5);
    ExpectClean("after the result, history shown");
    StartRound();
    ExpectClean("the next round opens");
}

// The cases run one after another on the same screen, so anything a result leaves behind also has
// to fit with the next round.
TEST_P(GameSceneLayout, EveryResultPanelLaysOutCleanly)
{
    struct Case {
        const char* state;
        int winNo;
        std::vector<Entry> entries;
        bool refused;
    };
    const Case cases[] = {
        {"a loss", 2, {{"me", 91'100, 0, "7665", "Demo player"}, {"u9", 10, 50, "1", kLongName}}, false},
        {"no bet and no winners", 8, {}, false},
        {"a refused round", 9, {}, true},
        {"a group win", 9, {{"me", 300, 600, "99065", "Demo player"}}, false},
    };
    for (const Case& c : cases) {
        StartRound();
        Bet("carrot", 100);
        Advance(29);
        if (c.refused)
            Deliver(GameScreenTest::Strings{
                R"(42["OnBetsPlaced",{"data":{"status":400,"message":"Not enough balance for these bets. Top up your wallet and try again."}}])"});
        Deliver("OnTimeUp");
        Deliver("OnWinNo", Result(c.winNo, c.entries));
        Advance(2);
        ExpectClean(c.state);
        Advance(2);
        ExpectClean(std::string(c.state) + ", pop-up");
        // Gives the result and its pop-up time to finish before the next case starts a round.
        Advance(4);
    }
}

TEST_P(GameSceneLayout, EachPanelOpenedInTurnLaysOutCleanly)
{
    // A round is running with a chip on the table, so each panel is checked over a busy screen and
    // not an empty one.
    StartRound();
    Bet("carrot", 100);

    Press("OpenLeaderBoard");
    ExpectClean("leaderboard, loading");
    // Taken only after the press that opens the leaderboard; Require() needs the screen to be
    // there.
    auto& board = LeaderBoardScreen::instance.Require();
    // The reply is handed over directly, so the loading state can be checked first and the lists
    // filled at a chosen moment. More rows are sent than a short list would need, to fill it well.
    board.HandleAction(BoardAck(25, 30));
    Frames(1);
    ExpectClean("leaderboard, today");
    Press("ShowWeeklyList");
    // Changing the tab is followed by a new reply, and the check looks at the list that this one
    // fills.
    board.HandleAction(BoardAck(25, 30));
    Frames(1);
    ExpectClean("leaderboard, this week");
    // Both lists empty, after they were full: rows of the earlier replies must not spoil the
    // layout.
    board.HandleAction(BoardAck(0, 0));
    Frames(1);
    ExpectClean("leaderboard, empty");
    Press("OnExitTopWinnerPanel");
    ExpectClean("leaderboard closed");

    Press("BuyCoin");
    ExpectClean("coin sellers, loading");
    Engine::Http::Response answer;
    answer.outcome = Engine::Http::Outcome::Success;
    answer.status = 200;
    answer.body = R"({"status":200,"result":{"data":[
        {"_id":"1","userId":{"name":"Alexandrina Kovalenko Trading","mobile":"+911234567890","profile_pic":""}},
        {"_id":"2","userId":{"name":"Bo","mobile":"0987","profile_pic":""}},
        {"_id":"3","userId":{"name":"Cy","mobile":"555","profile_pic":""}}]}})";
    // Fills the list that the press on "BuyCoin" opened without a server, through the same
    // AddRows() the seller tests use.
    Zorel::UI::CoinSellerList::AddRows(answer, Table().content, Table().target_panel, Table().content_clones);
    Frames(1);
    ExpectClean("coin sellers listed");
    Press("DestroyList");

    Press("ExitLobby");
    ExpectClean("the exit question");
    Press("onNoExit");
    ExpectClean("the exit question answered no");

    host->SetReachable(false);
    // The loss of the connection is not shown at once, so a little game time has to pass first;
    // the same goes for its return below.
    Advance(0.3);
    ExpectClean("offline");
    host->SetReachable(true);
    Advance(0.3);
    ExpectClean("back online");
}

TEST_P(GameSceneLayout, BetsPutBackAfterARestartLayOutCleanly)
{
    // Bets of this round stored before a restart come back on their spots,
    // and new chips add their own labels beside them.
    Engine::PlayerPrefs::SetInt("RoundNumber", 9);
    Engine::PlayerPrefs::SetInt("isBetPlaced", 1);
    Engine::PlayerPrefs::SetInt("CarrotBets", 12'300);
    Engine::PlayerPrefs::SetInt("ChickenBets", 50);
    Deliver("OnCurrentTimer", {{"RoundCount", 9}, {"gametimer", 20}});
    // Makes sure a bet really came back; otherwise the layout check would pass on a table without
    // any.
    ASSERT_TRUE(Shown("Bet_TextGameobject/0"));
    ExpectClean("bets put back");
    Bet("carrot", 1000);
    Bet("chicken", 10);
    ExpectClean("bets put back and new chips");
}

TEST_P(GameSceneLayout, ThePausePanelLaysOutCleanly)
{
    StartRound();
    // The pause is queued like a press and takes effect in the next frame.
    runtime->QueuePause(true);
    Frames(1);
    ExpectClean("paused");
}

// The two values are the build indexes of the game screens, handed to Open() through GetParam(),
// so each test above runs twice.
INSTANTIATE_TEST_SUITE_P(GameScene, GameSceneLayout, ::testing::Values(1, 2));

} // namespace
