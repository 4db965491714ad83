/*
 * Sends server events to the open game screen and checks what they change there, then checks the
 * requests the screen sends back. Deliver plays an event as the server, while Count, Since and
 * SentWithin look at what the screen sent. Much of it concerns lifetime: subscriptions that can be
 * removed, three that stay, and reconnects that lead through the launch screen back to the game.
 * The stored GameId decides which top winner event counts, but does not hold back round results.
 */
#include "game/Zorel_ServerResponse.h"

#include <ostream>
#include <string>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "GameScreenTestKit.h"
#include "game/Zorel_RoundWinningHandler.h"
#include "game/Zorel_ServerRequest.h"

namespace {

using Engine::PlayerPrefs;
using Zorel::ServerStuff::Zorel_ServerResponse;

// Opens the screen without starting a round, so each test begins with the wait text and no
// countdown.
class Zorel_ServerResponseTest : public GameScreenTest::Screen {
protected:
    void SetUp() override
    {
        Screen::SetUp();
        Open();
    }
    Zorel_ServerResponse& Response() const { return Zorel_ServerResponse::Instance.Require(); }
};

boost::json::value TopWinners()
{
    return {{"weekly", {{"amount", 900}, {"name", ""}}}, {"daily", {{"amount", 300}, {"name", "Asha"}}}};
}

struct TopWinnerCase {
    std::string gameId;
    std::string event;
    bool shown;
};

// GoogleTest finds this overload by argument-dependent lookup and prints its text for a parameter
// in place of the raw bytes.
void PrintTo(const TopWinnerCase& c, std::ostream* os) { *os << "game " << c.gameId << ", " << c.event; }

class TopWinnerRouting : public Zorel_ServerResponseTest, public ::testing::WithParamInterface<TopWinnerCase> {};

// Game 4 takes its winners from topWinner and game 5 from topWinnerJungle. The event of the other
// game must leave the standing texts of the bar, "No winner yet" and an empty amount.
TEST_P(TopWinnerRouting, EachGamesTopWinnersReachTheBarOnlyWhileThatGameIsPlayed)
{
    PlayerPrefs::SetString("GameId", GetParam().gameId);
    Deliver(GetParam().event, TopWinners());
    EXPECT_EQ(TextOf("userNameDaily"), GetParam().shown ? "Asha" : "No winner yet");
    EXPECT_EQ(TextOf("WinAmountWeekly"), GetParam().shown ? "900" : "");
}

// The last argument builds the test's name from both fields, since names within a suite must
// differ and either field alone occurs twice.
INSTANTIATE_TEST_SUITE_P(
    Zorel_ServerResponse, TopWinnerRouting,
    ::testing::Values(TopWinnerCase{"4", "topWinner", true}, TopWinnerCase{"5", "topWinner", false},
                      TopWinnerCase{"5", "topWinnerJungle", true}, TopWinnerCase{"4", "topWinnerJungle", false}),
    [](const ::testing::TestParamInfo<TopWinnerCase>& c) { return "Game" + c.param.gameId + "_" + c.param.event; });

class ResultEvents : public Zorel_ServerResponseTest, public ::testing::WithParamInterface<std::string> {};

// The stored game is 5 for both events, so OnWinNo has to be handled there as well. A stored round
// of 42, one past the 41 sent, and the cleared bets show that the result handling ran.
TEST_P(ResultEvents, BothResultEventsReachTheResultHandlingWhateverTheGame)
{
    PlayerPrefs::SetString("GameId", "5");
    PlayerPrefs::SetInt("CarrotBets", 40);
    Deliver(GetParam(), {{"RoundCount", 41}, {"winNo", 2}, {"userIds", boost::json::array{}}});
    EXPECT_TRUE(log.Contains(GetParam() + ": {\"RoundCount\":41"));
    EXPECT_EQ(PlayerPrefs::GetInt("RoundNumber"), 42);
    EXPECT_EQ(PlayerPrefs::GetInt("CarrotBets"), 0);
}

INSTANTIATE_TEST_SUITE_P(Zorel_ServerResponse, ResultEvents, ::testing::Values("OnWinNo", "OnWinNoJungle"),
                         [](const ::testing::TestParamInfo<std::string>& c) { return c.param; });

TEST_F(Zorel_ServerResponseTest, TodaysWinAmountIsWrittenInTheGeneralNumberFormat)
{
    // The number must come out without padding zeros or a thousands separator.
    Deliver("userWinAmount", {{"amount", 1234.5}});
    EXPECT_EQ(Zorel::Gameplay::Zorel_RoundWinningHandler::Instance->TodayWinText->text, "1234.5");
}

TEST_F(Zorel_ServerResponseTest, ARoundStartRunsThe30SecondCountdownAndSwapsTheWaitTextForIt)
{
    EXPECT_TRUE(Shown("waittext"));
    EXPECT_FALSE(Shown("countdownTxt"));
    StartRound();
    EXPECT_FALSE(Timer().is_a_FirstRound);
    EXPECT_FALSE(Shown("waittext"));
    EXPECT_TRUE(Shown("countdownTxt"));
    EXPECT_EQ(TextOf("countdownTxt"), "30");
}

// The shown text is the countdown right after the event, so 30 stands for a payload without a
// usable length.
struct RoundLengthCase {
    const char* name;
    boost::json::value payload;
    std::string shown;
};

void PrintTo(const RoundLengthCase& c, std::ostream* os) { *os << c.name; }

class RoundLength : public Zorel_ServerResponseTest, public ::testing::WithParamInterface<RoundLengthCase> {};

// The server says how long betting lasts; the countdown follows it when the
// figure is a usable number of seconds, so the bets go out before the server
// closes, and counts the usual 30 otherwise.
TEST_P(RoundLength, TheCountdownFollowsTheServersRoundLength)
{
    Deliver("OnTimerStart", GetParam().payload);
    EXPECT_EQ(TextOf("countdownTxt"), GetParam().shown);
    if (GetParam().shown == "12") {
        // The bets go out at "1", 11 s in: a second before the server closes.
        GameScreenTest::Screen::Advance(11 - GameScreenTest::kFrame);
        // The clock stands one frame short of 11 s. The peer has to catch up before the check,
        // since an empty list could otherwise mean that a message is still on its way.
        ASSERT_TRUE(PeerCaughtUp());
        EXPECT_TRUE(Since("OnBetsPlaced").empty());
        // Two frames lead across the 11 s mark.
        GameScreenTest::Screen::Advance(2 * GameScreenTest::kFrame);
        EXPECT_TRUE(SentWithin("OnBetsPlaced", 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Zorel_ServerResponse, RoundLength,
                         ::testing::Values(RoundLengthCase{"Twelve", {{"RoundCount", 3}, {"gametimer", 12}}, "12"},
                                           RoundLengthCase{"TenMinutes", {{"gametimer", 600}}, "600"},
                                           RoundLengthCase{"WholeDouble", {{"gametimer", 45.0}}, "45"},
                                           RoundLengthCase{"Missing", boost::json::object{}, "30"},
                                           RoundLengthCase{"Zero", {{"gametimer", 0}}, "30"},
                                           RoundLengthCase{"Negative", {{"gametimer", -5}}, "30"},
                                           RoundLengthCase{"TooLong", {{"gametimer", 601}}, "30"},
                                           RoundLengthCase{"Fraction", {{"gametimer", 2.5}}, "30"},
                                           RoundLengthCase{"Text", {{"gametimer", "12"}}, "30"},
                                           RoundLengthCase{"Huge", {{"gametimer", 1e300}}, "30"}),
                         [](const ::testing::TestParamInfo<RoundLengthCase>& c) { return std::string(c.param.name); });

TEST_F(Zorel_ServerResponseTest, LeavingTheRoomClosesTheApplicationEvenMidRound)
{
    StartRound();
    GameScreenTest::Screen::Advance(10);
    Deliver("onleaveRoom", {{"reason", "kicked"}});
    EXPECT_EQ(host->Count("finish"), 1u);
    EXPECT_TRUE(log.Contains(R"({"reason":"kicked"})"));
    // Its own subscriptions went with it.
    Deliver("onleaveRoom");
    EXPECT_EQ(host->Count("finish"), 1u);
}

TEST_F(Zorel_ServerResponseTest, RemovingTheListenersLeavesExactlyTheThreeItNeverRemoves)
{
    Response().removeSocketListener();
    log.Clear();
    // The batch holds four events whose handlers are gone and two whose handlers stay, OnGameStart
    // and RegisterPlayer. The third lasting one, userDailyWin, comes later on its own because it
    // starts the countdown that must still be hidden here.
    Deliver({Event("OnTimerStart"), Event("OnCurrentTimer", {{"gametimer", 9}}), Event("OnBetsPlaced"),
             Event("onleaveRoom"), Event("OnGameStart", {{"g", 1}}), Event("RegisterPlayer", {{"r", 2}})});
    EXPECT_FALSE(Shown("countdownTxt"));
    EXPECT_EQ(log.Count("OnCurrentTimer  - "), 0u);
    EXPECT_EQ(host->Count("finish"), 0u);
    EXPECT_EQ(log.Count(R"(OnGameStart {"g":1})"), 1u);
    EXPECT_EQ(log.Count(R"(OnRegisterPlayer {"r":2})"), 1u);

    Deliver("userDailyWin");
    EXPECT_EQ(TextOf("countdownTxt"), "30");
}

TEST_F(Zorel_ServerResponseTest, TheLastingSubscriptionsRunOncePerEventHoweverManyReloads)
{
    for (int reload = 1; reload <= 3; ++reload) {
        // Setting the flag makes the screen act as after a reconnect, which reloads it through the
        // launch screen.
        socket->MyScoketDisconnected = true;
        // A launch can be counted before the new game screen exists, so the wait also asks for a
        // response object.
        ASSERT_TRUE(FramesUntil([&] { return launches == reload && Zorel_ServerResponse::Instance.Get() != nullptr; }));
        Frames(2);
    }
    log.Clear();
    Deliver({Event("OnGameStart", {{"g", 1}}), Event("RegisterPlayer", {{"r", 2}})});
    EXPECT_EQ(log.Count(R"(OnGameStart {"g":1})"), 1u);
    EXPECT_EQ(log.Count(R"(OnRegisterPlayer {"r":2})"), 1u);

    // One countdown, not four: the one "userDailyWin" handler starts it, and
    // the bets go out once at its last second.
    Deliver("userDailyWin");
    GameScreenTest::Screen::Advance(30);
    ASSERT_TRUE(SentWithin("OnBetsPlaced", 1));
    EXPECT_EQ(Since("OnBetsPlaced").size(), 1u);
}

TEST_F(Zorel_ServerResponseTest, AStaleHandlerFiringWithoutAGameScreenIsLoggedAndSkipped)
{
    // The launch screen is up: no timer exists for "userDailyWin".
    Engine::SceneManager::RegisterScene(0, "Launch", [] {});
    Engine::SceneManager::LoadScene(0);
    Frames(1);
    ASSERT_EQ(Zorel::Gameplay::Zorel_Timer::Instance.Get(), nullptr);
    Deliver("userDailyWin");
    // The handler itself has to notice the absent timer. An exception that got as far as the event
    // dispatch would leave the other log line instead.
    EXPECT_TRUE(log.Contains("Zorel_Timer.Instance is absent"));
    EXPECT_FALSE(log.Contains("Exception in event handler"));
}

// ---- Requests -------------------------------------------------------------------------

TEST_F(Zorel_ServerResponseTest, JoiningSendsThePlayerRecordWithTheStoredIds)
{
    // Since covers only what was sent after the opening, and the registration went out during it,
    // so this list is empty while Count finds one.
    const auto joins = Since("RegisterPlayer");
    EXPECT_TRUE(joins.empty());
    ASSERT_EQ(Count("RegisterPlayer"), 1u);
    // The expected text is a Socket.IO event packet: 4 for a message, 2 for an event, then an
    // array of name and payload. Balance and game id go out as strings.
    const auto all = Sent();
    EXPECT_NE(std::find(all.begin(), all.end(),
                        R"(42["RegisterPlayer",{"playerId":"me","balance":"1000","gameId":"4","userId":"me"}])"),
              all.end());
}

TEST_F(Zorel_ServerResponseTest, TheFirstOpenJoinsFromTheScreenWithoutReloadingIt)
{
    // Open() saw the socket's first open: the screen stayed, and the player
    // was registered once, on the open link.
    EXPECT_EQ(launches, 0);
    EXPECT_EQ(Count("RegisterPlayer"), 1u);
    EXPECT_TRUE(log.Contains("first connection open; joining without a reload"));
    EXPECT_FALSE(log.Contains("WebSocket send exception"));
}

TEST_F(Zorel_ServerResponseTest, ASocketReopenRegistersAtOnceAndRestartsThroughTheLaunchScreen)
{
    socket->MyScoketDisconnected = true;
    Frames(1);
    // Sent before the scene change takes effect, and again by the new screen.
    ASSERT_TRUE(SentWithin("RegisterPlayer", 1));
    EXPECT_EQ(launches, 0);
    ASSERT_TRUE(FramesUntil([&] { return launches == 1 && Since("RegisterPlayer").size() == 2; }));
    // The flag has to be taken back, or the new screen would find it set and restart once more.
    EXPECT_FALSE(socket->MyScoketDisconnected);
}

TEST_F(Zorel_ServerResponseTest, AReopenDuringTheLaunchScreenReloadsTheNextGameScreenOnceMore)
{
    // Puts a launch scene in place that just counts and does not go on to the game, so the test
    // decides when the next screen loads.
    Engine::SceneManager::RegisterScene(0, "Launch", [this] { ++launches; });
    Engine::SceneManager::LoadScene(0);
    Frames(1);
    socket->MyScoketDisconnected = true;
    Frames(3);
    // Nothing on this launch screen answers the flag, so it stays set until a game screen is
    // there.
    EXPECT_TRUE(socket->MyScoketDisconnected);

    Engine::SceneManager::LoadScene(1);
    Frames(3);
    EXPECT_FALSE(socket->MyScoketDisconnected);
    // The first launch was loaded by the test, the second by the game screen on finding the flag.
    EXPECT_EQ(launches, 2);
}

TEST_F(Zorel_ServerResponseTest, TheOtherRequestsGoOutWithoutAPayload)
{
    auto& request = Zorel::ServerStuff::Zorel_ServerRequest::instance.Require();
    request.LeaveRoom();
    request.OnTest();
    request.OnHistoryRecordGame();
    // Messages reach the peer with a delay, so the list is compared only after three have come in.
    // Each packet is an array with the event name alone, in the order of the calls.
    ASSERT_TRUE(Engine::Testing::WaitUntil([&] { return SentSinceOpen().size() >= 3; }));
    EXPECT_EQ(SentSinceOpen(),
              (GameScreenTest::Strings{R"(42["onleaveRoom"])", R"(42["test"])", R"(42["OnHistoryRecord"])"}));
}

TEST_F(Zorel_ServerResponseTest, TheScreensJoinNotificationRegistersAgain)
{
    // Calls the table's notification directly; it must lead to one more registration besides the
    // one sent on opening.
    Table().OnRegisterPlayer();
    ASSERT_TRUE(SentWithin("RegisterPlayer", 1));
}

} // namespace
