// Whole rounds against the reference backend, through the control channel:
// the player's chips reach the server, the result pays what the server says,
// and neither a killed client nor a restarted backend loses or doubles a bet.
// Rounds are as short as each test's steps allow: the client counts down the
// betting time the server gives, and a test that needs some seconds of a
// round waits for a round that still has them (the next one when it joined
// too late), instead of running long rounds.

#include <algorithm>
#include <array>
#include <string>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "e2e/BackendProcess.h"
#include "e2e/ControlledClient.h"
#include "e2e/ScratchFolder.h"

namespace E2e {
namespace {

constexpr const char* kPlayer = "p1";
constexpr int64_t kStartingCoins = 10000;
constexpr double kJoinSeconds = 30;
constexpr std::array<const char*, 8> kSpots = {"carrot", "papaya", "Cabbage", "tomato",
                                               "roll",   "hotdog", "pizza",   "chicken"};

std::string Coins(int64_t coins) { return std::to_string(coins); }

int64_t IntOf(const boost::json::value* value)
{
    if (!value)
        return -1;
    if (value->is_int64())
        return value->get_int64();
    if (value->is_double())
        return static_cast<int64_t>(value->get_double());
    return -1;
}

// The seconds the countdown shows; 0 when it shows none.
int SecondsLeft(const ClientState& state)
{
    const std::string shown = state.Text("countdownTxt").value_or("");
    if (shown.empty() || shown.size() > 4 || shown.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoi(shown);
}

// The round the client's join check stored: the server's round at the last
// join, or the next one once a result came. 0 before the first join.
int64_t StoredRound(const ClientState& state) { return state.PrefInt("RoundNumber").value_or(0); }

// The client is on the game screen, has joined (its join check stored the
// server's round), betting is open with at least `seconds` on the countdown,
// and it shows the balance the server gave it.
bool ReadyToBet(const ClientState& state, int64_t coins, int seconds)
{
    return state.SceneIndex() == 1 && StoredRound(state) >= 1 && state.Touch("carrot") == true &&
           state.Text("balanceTxt") == Coins(coins) && SecondsLeft(state) >= seconds;
}

// Waits until the client can bet with at least `seconds` of the round left:
// in the round it joins, or in a later one when it joined too late. The
// spots open only once the join snapshot (or a round start after it) came.
// The replies and results of rounds that went by meanwhile (the client
// sends every round's record, zeros included) are skipped: later waits see
// only the round joined.
std::optional<ClientState> JoinRound(ControlledClient& client, int64_t coins, int seconds)
{
    auto joined =
        client.WaitForState([=](const ClientState& s) { return ReadyToBet(s, coins, seconds); }, kJoinSeconds);
    if (joined)
        client.SkipSeen();
    return joined;
}

// The server's answer to the bets as the client logged it.
struct BetReply {
    int64_t status = -1;
    int64_t currentBalance = -1;
};

BetReply WaitForBetReply(ControlledClient& client, double seconds)
{
    BetReply reply;
    auto line = client.WaitForLine("OnBetsPlaced: ", seconds);
    auto payload = line ? LogPayload(*line, "OnBetsPlaced: ") : std::nullopt;
    const auto* data = payload && payload->is_object() ? payload->get_object().if_contains("data") : nullptr;
    if (!data || !data->is_object())
        return reply;
    reply.status = IntOf(data->get_object().if_contains("status"));
    const auto* result = data->get_object().if_contains("result");
    if (result && result->is_object())
        reply.currentBalance = IntOf(result->get_object().if_contains("currentBalance"));
    return reply;
}

// The player's line of a round result: stake, payout, balance after it.
struct PlayerResult {
    bool found = false;
    int64_t bat = -1;
    int64_t win = -1;
    std::string balance;
};

PlayerResult WaitForResult(ControlledClient& client, double seconds)
{
    PlayerResult mine;
    auto line = client.WaitForLine("OnWinNo: ", seconds);
    auto payload = line ? LogPayload(*line, "OnWinNo: ") : std::nullopt;
    const auto* ids = payload && payload->is_object() ? payload->get_object().if_contains("userIds") : nullptr;
    if (!ids || !ids->is_array())
        return mine;
    for (const auto& entry : ids->get_array()) {
        const auto* object = entry.if_object();
        if (!object || object->if_contains("userId") == nullptr || object->at("userId") != kPlayer)
            continue;
        mine.found = true;
        mine.bat = IntOf(object->if_contains("bat"));
        mine.win = IntOf(object->if_contains("win"));
        const auto* balance = object->if_contains("balance");
        mine.balance = balance && balance->is_string() ? std::string(balance->get_string()) : "";
        break;
    }
    return mine;
}

// Selects the 100 chip and drops it on `spot`, then waits until the table
// has booked it: stored total and shown balance.
bool PlaceHundred(ControlledClient& client, const std::string& spot, const std::string& storedKey, int64_t storedTotal,
                  int64_t shownCoins)
{
    client.Press("BetValueSelect/100");
    client.Press(spot);
    return client
        .WaitForState(
            [&](const ClientState& s) {
                return s.PrefInt(storedKey) == storedTotal && s.Text("balanceTxt") == Coins(shownCoins);
            },
            10)
        .has_value();
}

// After a reload through the launch screen, the game shows the stored
// 100 on carrot again and takes it off the balance.
::testing::AssertionResult ReloadedWithTheChipRestored(ControlledClient& client)
{
    if (!client.WaitForLine(R"({"scene":{"index":0,"name":"Launch"}})", 20))
        return ::testing::AssertionFailure() << "no reload\n" << client.Tail();
    // Only the join check of the rebuilt screen puts the chip back, and only
    // with time left in the round.
    auto restored = client.WaitForState(
        [](const ClientState& s) {
            return s.SceneIndex() == 1 && s.Active("Bet_TextGameobject/0") && s.Text("CarrotBetsTxt1") == "100" &&
                   s.Text("balanceTxt") == Coins(kStartingCoins - 100);
        },
        kJoinSeconds);
    if (!restored)
        return ::testing::AssertionFailure() << "the chip was not restored in the rejoined round\n" << client.Tail();
    return ::testing::AssertionSuccess();
}

BackendSettings ShortRounds(const ScratchFolder& folder, int bettingSeconds)
{
    BackendSettings settings;
    settings.dataDir = folder.Path("backend");
    settings.seed = 20240611;
    settings.bettingSeconds = bettingSeconds;
    settings.drawSeconds = 1;
    settings.pauseSeconds = 1;
    settings.demoPlayer = kPlayer;
    return settings;
}

void QuitCleanly(ControlledClient& client)
{
    client.Quit();
    EXPECT_EQ(client.Wait(20), 0);
    EXPECT_TRUE(client.Errors().empty()) << client.Errors().front();
}

TEST(RoundPlay, ChipsReachTheServerAndTheResultShowsTheServersBalance)
{
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    // The next round waits until the win pop-up has been shown: a round that
    // opens first takes the screen from it.
    BackendSettings settings = ShortRounds(folder, 8);
    settings.drawSeconds = 2;
    settings.pauseSeconds = 7;
    BackendProcess backend(settings);
    ASSERT_TRUE(backend.Ready());
    ASSERT_EQ(backend.Balance(kPlayer), kStartingCoins);

    ControlledClient client(ControlledClient::GameArgs(backend.Endpoints(), folder.Path("client"), kPlayer));
    // Eight chips, each booked before the next: a few seconds of the round.
    ASSERT_TRUE(JoinRound(client, kStartingCoins, 6)) << client.Tail();

    // One chip first: the shown balance drops by exactly its worth. Then one
    // on every other item, so that whatever is drawn pays something.
    ASSERT_TRUE(PlaceHundred(client, "carrot", "CarrotBets", 100, kStartingCoins - 100)) << client.Tail();
    const std::array<const char*, 7> others = {"PapayaBets", "CabbageBets", "TomatoBets", "RollBets",
                                               "HotDogBets", "PizzaBets",   "ChickenBets"};
    for (size_t k = 0; k < others.size(); ++k) {
        const int64_t shown = kStartingCoins - 100 * static_cast<int64_t>(k + 2);
        ASSERT_TRUE(PlaceHundred(client, kSpots[k + 1], others[k], 100, shown)) << kSpots[k + 1] << "\n"
                                                                                << client.Tail();
    }
    const int64_t staked = 800;

    BetReply reply = WaitForBetReply(client, 20);
    EXPECT_EQ(reply.status, 200) << client.Tail();
    EXPECT_EQ(reply.currentBalance, kStartingCoins - staked);

    PlayerResult result = WaitForResult(client, 20);
    ASSERT_TRUE(result.found) << client.Tail();
    EXPECT_EQ(result.bat, staked);
    ASSERT_GT(result.win, 0);
    EXPECT_EQ(result.balance, Coins(kStartingCoins - staked + result.win));

    // The win pop-up shows the server's payout, and the balance on screen is
    // the one the balance service reports.
    auto shown = client.WaitForState(
        [&](const ClientState& s) {
            return s.Active("Win_Text_base") && s.Text("Win_Amount_text") == "+ " + Coins(result.win);
        },
        30);
    ASSERT_TRUE(shown) << client.Tail();
    EXPECT_EQ(shown->Text("balanceTxt"), result.balance);
    EXPECT_EQ(backend.Balance(kPlayer), kStartingCoins - staked + result.win);
    EXPECT_EQ(shown->PrefInt("CarrotBets"), 0);
    EXPECT_EQ(shown->PrefInt("isBetPlaced"), 0);
    QuitCleanly(client);
}

TEST(RoundPlay, AClientWithoutThePlayersCredentialWatchesButCannotSpendItsCoins)
{
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    BackendProcess backend(ShortRounds(folder, 6));
    ASSERT_TRUE(backend.Ready());

    // The player's id, but the bare game URL: no credential.
    auto args = ControlledClient::GameArgs(backend.Endpoints(), folder.Path("client"), kPlayer);
    auto url = std::find(args.begin(), args.end(), "--socketUrl");
    ASSERT_NE(url, args.end());
    *(url + 1) = backend.Endpoints().game;
    ControlledClient client(args);
    ASSERT_TRUE(JoinRound(client, kStartingCoins, 4)) << client.Tail();
    // The server said why, in the registration answer the client logs.
    const auto& lines = client.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("OnRegisterPlayer ") != std::string::npos && line.find("403") != std::string::npos;
    })) << client.Tail();

    ASSERT_TRUE(PlaceHundred(client, "carrot", "CarrotBets", 100, kStartingCoins - 100)) << client.Tail();
    BetReply reply = WaitForBetReply(client, 20);
    EXPECT_EQ(reply.status, 400) << client.Tail();
    EXPECT_TRUE(client.WaitForLine(R"({"toast":)", 5)) << client.Tail();
    // It still follows the room to the result, in which the player has no stake.
    auto result = client.WaitForLine("OnWinNo: ", 20);
    ASSERT_TRUE(result) << client.Tail();
    auto payload = LogPayload(*result, "OnWinNo: ");
    ASSERT_TRUE(payload && payload->is_object()) << *result;
    EXPECT_TRUE(payload->at("userIds").as_array().empty()) << *result;
    EXPECT_EQ(backend.Balance(kPlayer), kStartingCoins);
    QuitCleanly(client);
}

TEST(RoundPlay, AKilledClientPutsItsBetsBackAndThePlayerIsChargedOnce)
{
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    BackendProcess backend(ShortRounds(folder, 10));
    ASSERT_TRUE(backend.Ready());
    const auto args = ControlledClient::GameArgs(backend.Endpoints(), folder.Path("client"), kPlayer);

    // The chip is booked and stored on the device; the app dies before the
    // countdown's last second sends it, early enough in the round for the
    // next start to rejoin it and bet again.
    {
        ControlledClient first(args);
        ASSERT_TRUE(JoinRound(first, kStartingCoins, 8)) << first.Tail();
        ASSERT_TRUE(PlaceHundred(first, "carrot", "CarrotBets", 100, kStartingCoins - 100)) << first.Tail();
        first.Kill();
    }

    // Started again in the same round: the stored chip is shown and taken
    // off the balance, and a new chip on the same item adds to it.
    ControlledClient second(args);
    auto restored = second.WaitForState(
        [](const ClientState& s) {
            return s.SceneIndex() == 1 && s.Active("Bet_TextGameobject/0") && s.Text("CarrotBetsTxt1") == "100" &&
                   s.Text("balanceTxt") == Coins(kStartingCoins - 100) && s.Touch("carrot") == true;
        },
        kJoinSeconds);
    ASSERT_TRUE(restored) << second.Tail();
    EXPECT_EQ(restored->PrefInt("isReconnect"), 1);
    ASSERT_TRUE(PlaceHundred(second, "carrot", "CarrotBets", 200, kStartingCoins - 200)) << second.Tail();

    BetReply reply = WaitForBetReply(second, 20);
    EXPECT_EQ(reply.status, 200) << second.Tail();
    EXPECT_EQ(reply.currentBalance, kStartingCoins - 200);
    EXPECT_EQ(backend.Balance(kPlayer), kStartingCoins - 200);

    PlayerResult result = WaitForResult(second, 20);
    ASSERT_TRUE(result.found) << second.Tail();
    EXPECT_EQ(result.bat, 200);
    const int64_t settled = kStartingCoins - 200 + result.win;
    EXPECT_EQ(result.balance, Coins(settled));
    EXPECT_EQ(backend.Balance(kPlayer), settled);
    EXPECT_TRUE(second.WaitForState([&](const ClientState& s) { return s.Text("balanceTxt") == Coins(settled); }, 10))
        << second.Tail();
    QuitCleanly(second);
}

TEST(RoundPlay, ARestartInTheLastSecondKeepsTheBetsTheServerTook)
{
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    // The draw leaves the next start time to join before the result.
    BackendSettings settings = ShortRounds(folder, 5);
    settings.drawSeconds = 2;
    BackendProcess backend(settings);
    ASSERT_TRUE(backend.Ready());
    const auto args = ControlledClient::GameArgs(backend.Endpoints(), folder.Path("client"), kPlayer);

    // Joined with time left, the client's last-second send comes over a
    // second before betting closes; the app dies once the server has taken
    // the bet, and the next start joins in that last second.
    {
        ControlledClient first(args);
        ASSERT_TRUE(JoinRound(first, kStartingCoins, 3)) << first.Tail();
        ASSERT_TRUE(PlaceHundred(first, "carrot", "CarrotBets", 100, kStartingCoins - 100)) << first.Tail();
        BetReply reply = WaitForBetReply(first, 20);
        ASSERT_EQ(reply.status, 200) << first.Tail();
        ASSERT_EQ(reply.currentBalance, kStartingCoins - 100);
        first.Kill();
    }
    ControlledClient second(args);
    PlayerResult result = WaitForResult(second, 30);
    ASSERT_TRUE(result.found) << second.Tail();
    EXPECT_EQ(result.bat, 100);
    EXPECT_EQ(backend.Balance(kPlayer), kStartingCoins - 100 + result.win);
    QuitCleanly(second);
}

TEST(RoundPlay, AfterABackendRestartTheClientRejoinsAndKeepsPlaying)
{
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    // The client tries its socket again every few seconds: the restarted
    // backend's first round is well on when it is back.
    auto backend = std::make_unique<BackendProcess>(ShortRounds(folder, 10));
    ASSERT_TRUE(backend->Ready());
    ControlledClient client(ControlledClient::GameArgs(backend->Endpoints(), folder.Path("client"), kPlayer));
    ASSERT_TRUE(JoinRound(client, kStartingCoins, 0)) << client.Tail();

    // A crash of the backend drops the socket; it comes back on the same
    // ports with the same data.
    const BackendSettings again = backend->SamePlaceSettings();
    backend->Kill();
    client.SkipSeen();
    backend = std::make_unique<BackendProcess>(again);
    ASSERT_TRUE(backend->Ready());

    // The reopened socket sends the client through the launch screen and
    // into the running round again.
    ASSERT_TRUE(client.WaitForLine(R"({"scene":{"index":0,"name":"Launch"}})", kJoinSeconds)) << client.Tail();
    ASSERT_TRUE(client.WaitForLine(R"({"scene":{"index":1,"name":"Zorel"}})", kJoinSeconds)) << client.Tail();
    ASSERT_TRUE(JoinRound(client, kStartingCoins, 3)) << client.Tail();
    ASSERT_TRUE(PlaceHundred(client, "carrot", "CarrotBets", 100, kStartingCoins - 100)) << client.Tail();
    BetReply reply = WaitForBetReply(client, 25);
    EXPECT_EQ(reply.status, 200) << client.Tail();
    EXPECT_EQ(reply.currentBalance, kStartingCoins - 100);
    EXPECT_EQ(backend->Balance(kPlayer), kStartingCoins - 100);
    QuitCleanly(client);
}

TEST(RoundPlay, PauseAndNetworkLossReloadTheGameAndKeepTheRoundsBet)
{
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    BackendProcess backend(ShortRounds(folder, 12));
    ASSERT_TRUE(backend.Ready());
    ControlledClient client(ControlledClient::GameArgs(backend.Endpoints(), folder.Path("client"), kPlayer));
    // Two rebuilds in one round, the second some seconds after the network
    // returns (the client waits for a flickering link to settle).
    ASSERT_TRUE(JoinRound(client, kStartingCoins, 10)) << client.Tail();
    ASSERT_TRUE(PlaceHundred(client, "carrot", "CarrotBets", 100, kStartingCoins - 100)) << client.Tail();

    // To the background and back: the table is covered, then the game is
    // rebuilt through the launch screen with the stored chip.
    client.SkipSeen();
    client.Send(boost::json::object{{"do", "pause"}, {"paused", true}});
    EXPECT_TRUE(client.WaitForState([](const ClientState& s) { return s.Active("pausePanel"); }, 10)) << client.Tail();
    client.Send(boost::json::object{{"do", "pause"}, {"paused", false}});
    ASSERT_TRUE(ReloadedWithTheChipRestored(client));

    // The network goes and comes back: the same, some seconds later.
    client.SkipSeen();
    client.Send(boost::json::object{{"do", "network"}, {"reachable", false}});
    EXPECT_TRUE(client.WaitForState([](const ClientState& s) { return s.Active("pausePanel"); }, 10)) << client.Tail();
    client.Send(boost::json::object{{"do", "network"}, {"reachable", true}});
    ASSERT_TRUE(ReloadedWithTheChipRestored(client));

    // The chip is sent once, in the round it was placed in.
    BetReply reply = WaitForBetReply(client, 25);
    EXPECT_EQ(reply.status, 200) << client.Tail();
    EXPECT_EQ(reply.currentBalance, kStartingCoins - 100);
    EXPECT_EQ(backend.Balance(kPlayer), kStartingCoins - 100);
    QuitCleanly(client);
}

void PauseAndResume(ControlledClient& client)
{
    client.Send(boost::json::object{{"do", "pause"}, {"paused", true}});
    client.Send(boost::json::object{{"do", "pause"}, {"paused", false}});
}

// 100 on carrot, a pause longer than the round, a resume in the next round,
// then another pause and resume: the chip of the round the player missed
// never comes back, the player is told it was not placed, and the server
// takes nothing.
TEST(RoundPlay, BetsOfARoundMissedWhilePausedNeverComeBackInTheNextRound)
{
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    // The next round holds both rejoins with seconds to spare.
    BackendProcess backend(ShortRounds(folder, 7));
    ASSERT_TRUE(backend.Ready());
    ControlledClient client(ControlledClient::GameArgs(backend.Endpoints(), folder.Path("client"), kPlayer));
    auto joined = JoinRound(client, kStartingCoins, 3);
    ASSERT_TRUE(joined) << client.Tail();
    const int64_t missed = StoredRound(*joined);
    ASSERT_TRUE(PlaceHundred(client, "carrot", "CarrotBets", 100, kStartingCoins - 100)) << client.Tail();

    // Paused past the round's close, its draw and the next round's start,
    // as the backend's own store tells.
    client.SkipSeen();
    client.Send(boost::json::object{{"do", "pause"}, {"paused", true}});
    ASSERT_TRUE(client.WaitForState([](const ClientState& s) { return s.Active("pausePanel"); }, 10)) << client.Tail();
    ASSERT_TRUE(backend.WaitForRound(missed + 1, kJoinSeconds)) << "round " << missed + 1 << " never started";
    client.Send(boost::json::object{{"do", "pause"}, {"paused", false}});
    EXPECT_TRUE(client.WaitForLine(R"({"toast":"Your bets of an earlier round were not placed. Nothing was charged."})",
                                   kJoinSeconds))
        << client.Tail();
    // The join check saw another round: it stored that one and dropped the chip.
    auto rejoined = client.WaitForState(
        [missed](const ClientState& s) {
            return s.SceneIndex() == 1 && StoredRound(s) > missed && s.PrefInt("CarrotBets") == 0;
        },
        10);
    ASSERT_TRUE(rejoined) << client.Tail();
    const int64_t next = StoredRound(*rejoined);

    // Again within the new round: the join check finds the same round and
    // nothing to put back.
    client.SkipSeen();
    PauseAndResume(client);
    ASSERT_TRUE(client.WaitForLine(R"({"scene":{"index":0,"name":"Launch"}})", 20)) << client.Tail();
    auto table = client.WaitForState(
        [next](const ClientState& s) {
            return s.SceneIndex() == 1 && s.Touch("carrot") == true && StoredRound(s) == next &&
                   s.Text("balanceTxt") == Coins(kStartingCoins);
        },
        10);
    ASSERT_TRUE(table) << "no rejoin of round " << next << " with its betting open\n" << client.Tail();
    EXPECT_FALSE(table->Active("Bet_TextGameobject/0"));
    PlayerResult result = WaitForResult(client, 30);
    EXPECT_TRUE(!result.found || result.bat == 0) << client.Tail();
    for (const auto& line : client.Lines())
        EXPECT_EQ(line.find("==== AutoBetApply"), std::string::npos) << line;
    EXPECT_EQ(backend.Balance(kPlayer), kStartingCoins);
    QuitCleanly(client);
}

// A backend whose rounds are not 30 s long: the round start says how long,
// the countdown follows it, and the chip of a round the client saw start goes
// out (at "1") before the server closes that round.
TEST(RoundPlay, TheCountdownFollowsTheServersRoundLengthAndTheBetArrivesInTime)
{
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    constexpr int kRoundSeconds = 6;
    BackendProcess backend(ShortRounds(folder, kRoundSeconds));
    ASSERT_TRUE(backend.Ready());
    ControlledClient client(ControlledClient::GameArgs(backend.Endpoints(), folder.Path("client"), kPlayer));
    auto joined = JoinRound(client, kStartingCoins, 0);
    ASSERT_TRUE(joined) << client.Tail();

    // The next round the client sees from its start: the result of the
    // joined one stores its successor, whose start opens the table.
    const int64_t following = StoredRound(*joined) + 1;
    auto open = client.WaitForState(
        [following](const ClientState& s) {
            return StoredRound(s) == following && s.Touch("carrot") == true && SecondsLeft(s) > 0 &&
                   s.Active("countdownTxt");
        },
        kJoinSeconds);
    ASSERT_TRUE(open) << client.Tail();
    // The joined round's reply and result are behind us.
    client.SkipSeen();
    const int shown = SecondsLeft(*open);
    EXPECT_LE(shown, kRoundSeconds);
    EXPECT_GE(shown, kRoundSeconds - 3) << "joined the round too late to bet in it";
    EXPECT_FALSE(open->Active("waittext"));
    ASSERT_TRUE(PlaceHundred(client, "carrot", "CarrotBets", 100, kStartingCoins - 100)) << client.Tail();

    BetReply reply = WaitForBetReply(client, 20);
    EXPECT_EQ(reply.status, 200) << client.Tail();
    EXPECT_EQ(reply.currentBalance, kStartingCoins - 100);
    PlayerResult result = WaitForResult(client, 20);
    ASSERT_TRUE(result.found) << client.Tail();
    EXPECT_EQ(result.bat, 100);
    EXPECT_EQ(backend.Balance(kPlayer), kStartingCoins - 100 + result.win);
    QuitCleanly(client);
}

// Every start joins the running round from the first game screen: the
// screen is not rebuilt once more when the socket first opens, and the
// player's registration is not lost on a link still opening.
TEST(RoundPlay, TheFirstStartJoinsTheRoundWithoutAReload)
{
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    BackendProcess backend(ShortRounds(folder, 10));
    ASSERT_TRUE(backend.Ready());
    ControlledClient client(ControlledClient::GameArgs(backend.Endpoints(), folder.Path("client"), kPlayer));
    ASSERT_TRUE(JoinRound(client, kStartingCoins, 0)) << client.Tail();
    size_t gameLoads = 0;
    for (const auto& line : client.Lines()) {
        gameLoads += line.find(R"({"scene":{"index":1,"name":"Zorel"}})") != std::string::npos ? 1u : 0u;
        EXPECT_EQ(line.find("WebSocket send exception"), std::string::npos) << line;
    }
    EXPECT_EQ(gameLoads, 1u) << client.Tail();
    QuitCleanly(client);
}

} // namespace
} // namespace E2e
