// The player tools against the reference backend, through the control
// channel: every committed draw of a run verifies, a backend that cheats on
// its commitment is flagged, the statistics match the results the backend
// sent, and the player's own rounds survive a restart of the client.

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "e2e/BackendProcess.h"
#include "e2e/ControlledClient.h"
#include "e2e/ScratchFolder.h"

namespace E2e {
namespace {

constexpr const char* kPlayer = "p1";
constexpr int64_t kStartingCoins = 10000;

BackendSettings Rounds(const ScratchFolder& folder, int bettingSeconds, const std::string& tamper = "")
{
    BackendSettings settings;
    settings.dataDir = folder.Path("backend");
    settings.seed = 777;
    settings.bettingSeconds = bettingSeconds;
    settings.drawSeconds = 1;
    settings.pauseSeconds = 1;
    settings.demoPlayer = kPlayer;
    settings.tamperDraw = tamper;
    return settings;
}

int64_t WholeAt(const boost::json::value& payload, const char* key)
{
    const auto* object = payload.if_object();
    const auto* value = object ? object->if_contains(key) : nullptr;
    return value && value->is_int64() ? value->get_int64() : -1;
}

// The results the client logged ("OnWinNo: {...}"), by round.
std::map<int64_t, boost::json::value> Results(const ControlledClient& client)
{
    std::map<int64_t, boost::json::value> results;
    for (const auto& line : client.Lines()) {
        if (auto payload = LogPayload(line, "OnWinNo: "))
            results[WholeAt(*payload, "RoundCount")] = *payload;
    }
    return results;
}

size_t LinesWith(const ControlledClient& client, const std::string& fragment)
{
    size_t count = 0;
    for (const auto& line : client.Lines())
        count += line.find(fragment) != std::string::npos ? 1u : 0u;
    return count;
}

// Presses `button` until `panel` shows: a reload of the screen (a rejoin)
// closes what was opened on it.
std::optional<ClientState> OpenPanel(ControlledClient& client, const std::string& button, const std::string& panel,
                                     const std::function<bool(const ClientState&)>& ready = {})
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (!client.WaitForState([&](const ClientState& s) { return s.SceneIndex() == 1 && s.Active(button); }, 20))
            return std::nullopt;
        client.Press(button);
        auto shown =
            client.WaitForState([&](const ClientState& s) { return s.Active(panel) && (!ready || ready(s)); }, 3);
        if (shown)
            return shown;
    }
    return std::nullopt;
}

int SecondsLeft(const ClientState& state)
{
    try {
        return std::stoi(state.Text("countdownTxt").value_or(""));
    } catch (const std::exception&) {
        return 0;
    }
}

// Waits for a round whose betting is open with at least `seconds` left (the
// client counts down the length the server gives), within a few rounds.
// Replies and results of rounds that went by meanwhile are skipped: later
// waits see only the round joined.
std::optional<ClientState> JoinWithTime(ControlledClient& client, int seconds, int bettingSeconds)
{
    auto joined = client.WaitForState(
        [&](const ClientState& s) {
            return s.SceneIndex() == 1 && s.Touch("carrot") == true && SecondsLeft(s) >= seconds;
        },
        3.0 * (bettingSeconds + 4) + 10);
    if (joined)
        client.SkipSeen();
    return joined;
}

void Key(ControlledClient& client, const std::string& key)
{
    client.Send(boost::json::object{{"do", "key"}, {"key", key}});
}

// The status and balance of the next bet reply; {-1, -1} when none came.
std::pair<int64_t, int64_t> NextBetReply(ControlledClient& client)
{
    auto line = client.WaitForLine("OnBetsPlaced: ", 30);
    auto payload = line ? LogPayload(*line, "OnBetsPlaced: ") : std::nullopt;
    if (!payload || !payload->is_object() || !payload->as_object().contains("data"))
        return {-1, -1};
    const auto& data = payload->as_object().at("data");
    const auto* result = data.is_object() ? data.as_object().if_contains("result") : nullptr;
    return {WholeAt(data, "status"), result ? WholeAt(*result, "currentBalance") : -1};
}

// The player's stake and balance in the next result; bat -1 when absent.
std::pair<int64_t, int64_t> NextResult(ControlledClient& client)
{
    auto line = client.WaitForLine("OnWinNo: ", 40);
    auto payload = line ? LogPayload(*line, "OnWinNo: ") : std::nullopt;
    const auto* ids = payload && payload->is_object() ? payload->as_object().if_contains("userIds") : nullptr;
    if (ids && ids->is_array()) {
        for (const auto& entry : ids->as_array()) {
            if (entry.is_object() && entry.as_object().contains("userId") && entry.at("userId") == kPlayer)
                return {WholeAt(entry, "bat"), std::stoll(std::string(entry.at("balance").as_string()))};
        }
    }
    return {-1, -1};
}

// 100 on carrot and 50 on pizza by key, as a player at the keyboard does.
bool PlaceCarrotAndPizza(ControlledClient& client)
{
    for (const char* key : {"3", "6", "2", "i"})
        Key(client, key);
    return client
        .WaitForState(
            [](const ClientState& s) { return s.PrefInt("CarrotBets") == 100 && s.PrefInt("PizzaBets") == 50; }, 10)
        .has_value();
}

void QuitCleanly(ControlledClient& client)
{
    client.Quit();
    EXPECT_EQ(client.Wait(20), 0);
    EXPECT_TRUE(client.Errors().empty()) << client.Errors().front();
}

TEST(PlayerTools, EveryRoundOfARunVerifiesAndTheStatisticsMatchTheBackendsResults)
{
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    // Nothing is bet here: the shortest rounds the backend runs.
    BackendProcess backend(Rounds(folder, 1));
    ASSERT_TRUE(backend.Ready());
    ControlledClient client(ControlledClient::GameArgs(backend.Endpoints(), folder.Path("client"), kPlayer));

    constexpr size_t kRounds = 4;
    for (size_t i = 0; i < kRounds; ++i)
        ASSERT_TRUE(client.WaitForLine("Draw check: round ", 60)) << i << "\n" << client.Tail();
    auto results = Results(client);
    ASSERT_GE(results.size(), kRounds) << client.Tail();
    // Every result the client saw after it joined was committed and checked.
    for (const auto& [round, payload] : results) {
        EXPECT_EQ(LinesWith(client, "Draw check: round " + std::to_string(round) + " verified: "), 1u) << round << "\n"
                                                                                                       << client.Tail();
    }
    EXPECT_EQ(LinesWith(client, "NOT VERIFIED"), 0u) << client.Tail();

    // The newest result's history holds every round the fresh backend has
    // run (fewer than its nine slots): what the panel must count. Rounds go
    // on meanwhile, so the panel is held against the newest result the
    // client had when it answered.
    ASSERT_TRUE(OpenPanel(client, "OpenStatistics", "StatisticsPanel")) << client.Tail();
    client.Press("ShowWindow/10");
    std::vector<int64_t> history;
    auto shown = client.WaitForState(
        [&](const ClientState& s) {
            const auto seen = Results(client);
            history.clear();
            for (const auto& winNo : seen.rbegin()->second.at("previousWin_single").as_array())
                history.push_back(winNo.as_int64());
            return s.Active("StatisticsPanel") && !history.empty() &&
                   s.Text("statisticsBasis") == "Last 10 rounds: " + std::to_string(history.size()) + " seen so far";
        },
        10);
    ASSERT_TRUE(shown) << client.Tail();
    ASSERT_LE(history.size(), 9u);
    std::array<int, 10> counts{};
    for (const int64_t winNo : history)
        ++counts.at(static_cast<size_t>(winNo));
    for (size_t k = 0; k < counts.size(); ++k) {
        const int percent = (counts[k] * 100 + static_cast<int>(history.size()) / 2) / static_cast<int>(history.size());
        EXPECT_EQ(shown->Text("statCounts/" + std::to_string(k)),
                  std::to_string(counts[k]) + "  (" + std::to_string(percent) + "%)")
            << k;
    }

    client.Press("CloseStatistics");
    auto panel = OpenPanel(client, "OpenDrawCheck", "DrawCheckPanel");
    ASSERT_TRUE(panel) << client.Tail();
    const auto summary = panel->Text("drawCheckSummary").value_or("");
    EXPECT_NE(summary.find("checked: every draw verified"), std::string::npos) << summary;
    QuitCleanly(client);
}

class TamperingBackend : public ::testing::TestWithParam<const char*> {};

TEST_P(TamperingBackend, IsFlaggedNotVerifiedOnTheResultPanel)
{
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    BackendProcess backend(Rounds(folder, 3, GetParam()));
    ASSERT_TRUE(backend.Ready());
    ControlledClient client(ControlledClient::GameArgs(backend.Endpoints(), folder.Path("client"), kPlayer));

    const std::string why =
        std::string(GetParam()) == "seed" ? "does not match the commitment" : ", but the server announced";
    auto line = client.WaitForLine(" NOT VERIFIED: ", 60);
    ASSERT_TRUE(line) << client.Tail();
    EXPECT_NE(line->find(why), std::string::npos) << *line;
    auto flagged = client.WaitForState(
        [](const ClientState& s) {
            return s.Active("Win_Panel") && s.Active("drawCheckBadge") &&
                   s.Text("drawCheckBadgeText") == "\u2717 Draw NOT verified";
        },
        30);
    EXPECT_TRUE(flagged) << client.Tail();
    EXPECT_EQ(LinesWith(client, "Draw check: round"), LinesWith(client, " NOT VERIFIED: "));
    QuitCleanly(client);
}

INSTANTIATE_TEST_SUITE_P(PlayerTools, TamperingBackend, ::testing::Values("seed", "result"));

TEST(PlayerTools, MyRoundsSurviveARestartOfTheClient)
{
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    BackendProcess backend(Rounds(folder, 5));
    ASSERT_TRUE(backend.Ready());
    const auto args = ControlledClient::GameArgs(backend.Endpoints(), folder.Path("client"), kPlayer);
    int64_t round = 0;
    {
        ControlledClient client(args);
        // A round joined with time left: the client's countdown then closes
        // with the server's, so its bet goes out in time.
        auto open = JoinWithTime(client, 3, 5);
        ASSERT_TRUE(open) << client.Tail();
        ASSERT_TRUE(client.WaitForState(
            [](const ClientState& s) { return s.Text("balanceTxt") == std::to_string(kStartingCoins); }, 10))
            << client.Tail();
        // The round the join check stored: the server's, which the bets go to.
        round = open->PrefInt("RoundNumber").value_or(0);
        ASSERT_GE(round, 1);
        client.Press("BetValueSelect/100");
        client.Press("carrot");
        client.Press("BetValueSelect/50");
        client.Press("chicken");
        ASSERT_TRUE(client.WaitForState([](const ClientState& s) { return s.PrefInt("ChickenBets") == 50; }, 10));
        // Kept once the server took the bets and its result came.
        auto kept = client.WaitForState(
            [](const ClientState& s) {
                return s.PrefString("MyRounds").value_or("").find("\"bets\":[100,0,0,0,0,0,0,50]") != std::string::npos;
            },
            30);
        ASSERT_TRUE(kept) << client.Tail();
        QuitCleanly(client);
    }

    ControlledClient again(args);
    auto listed = OpenPanel(again, "OpenMyRounds", "MyRoundsPanel",
                            [](const ClientState& s) { return s.Active("myRoundsList/0"); });
    ASSERT_TRUE(listed) << again.Tail();
    EXPECT_EQ(listed->Text("myRoundsList/0/roundText"), "#" + std::to_string(round));
    EXPECT_EQ(listed->Text("myRoundsList/0/betTexts/0"), "100");
    EXPECT_EQ(listed->Text("myRoundsList/0/betTexts/1"), "50");
    EXPECT_FALSE(listed->Active("myRoundsEmpty"));
    QuitCleanly(again);
}

TEST(PlayerTools, RebetAfterARoundReproducesTheLayoutAndTheServerChargesItOnce)
{
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    BackendProcess backend(Rounds(folder, 6));
    ASSERT_TRUE(backend.Ready());
    ControlledClient client(ControlledClient::GameArgs(backend.Endpoints(), folder.Path("client"), kPlayer));

    ASSERT_TRUE(JoinWithTime(client, 4, 6)) << client.Tail();
    ASSERT_TRUE(PlaceCarrotAndPizza(client)) << client.Tail();
    EXPECT_EQ(NextBetReply(client), std::make_pair(int64_t{200}, kStartingCoins - 150)) << client.Tail();
    const auto [bat, after] = NextResult(client);
    ASSERT_EQ(bat, 150) << client.Tail();

    // A later round: R repeats the layout, once.
    client.SkipSeen();
    ASSERT_TRUE(JoinWithTime(client, 4, 6)) << client.Tail();
    auto ready = client.WaitForState(
        [](const ClientState& s) {
            const auto* rebet = s.Object("Rebet");
            return rebet && rebet->if_contains("interactable") && rebet->at("interactable").as_bool();
        },
        5);
    ASSERT_TRUE(ready) << client.Tail();
    Key(client, "r");
    Key(client, "r");
    auto placed = client.WaitForState(
        [&](const ClientState& s) {
            return s.PrefInt("CarrotBets") == 100 && s.PrefInt("PizzaBets") == 50 &&
                   s.Text("balanceTxt") == std::to_string(after - 150);
        },
        10);
    ASSERT_TRUE(placed) << client.Tail();
    EXPECT_EQ(NextBetReply(client), std::make_pair(int64_t{200}, after - 150)) << client.Tail();
    EXPECT_EQ(backend.Balance(kPlayer), after - 150);
    EXPECT_EQ(NextResult(client).first, 150) << client.Tail();
    QuitCleanly(client);
}

TEST(PlayerTools, DoubleOverTheBalanceIsRefusedAndAnUndoBeforeTheSendChangesWhatTheServerTakes)
{
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    BackendProcess backend(Rounds(folder, 8));
    ASSERT_TRUE(backend.Ready());
    ControlledClient client(ControlledClient::GameArgs(backend.Endpoints(), folder.Path("client"), kPlayer));
    ASSERT_TRUE(JoinWithTime(client, 6, 8)) << client.Tail();

    // 3 x 1K on carrot and 100 on pizza, doubled: 6,200 of 10,000. (A tool's
    // button follows the table from the next frame, as a person sees it.)
    for (const char* key : {"4", "6", "6", "6", "3", "i"})
        Key(client, key);
    ASSERT_TRUE(client.WaitForState([](const ClientState& s) { return s.PrefInt("PizzaBets") == 100; }, 5));
    Key(client, "d");
    auto doubled = client.WaitForState(
        [](const ClientState& s) {
            return s.PrefInt("CarrotBets") == 6000 && s.PrefInt("PizzaBets") == 200 && s.Text("balanceTxt") == "3800";
        },
        10);
    ASSERT_TRUE(doubled) << client.Tail();
    // Doubling again needs 6,200 of the 3,800 left: refused whole.
    Key(client, "d");
    auto refused = client.WaitForState([](const ClientState& s) { return s.Active("balanceBoxText"); }, 5);
    ASSERT_TRUE(refused) << client.Tail();
    EXPECT_EQ(refused->PrefInt("CarrotBets"), 6000);
    EXPECT_EQ(refused->Text("balanceTxt"), "3800");
    // The last chip (100 on pizza) comes back before the send.
    Key(client, "backspace");
    ASSERT_TRUE(client.WaitForState([](const ClientState& s) { return s.PrefInt("PizzaBets") == 100; }, 5));

    EXPECT_EQ(NextBetReply(client), std::make_pair(int64_t{200}, int64_t{3900})) << client.Tail();
    EXPECT_EQ(backend.Balance(kPlayer), 3900);
    // Sent: nothing can be taken back any more.
    auto sent = client.State();
    ASSERT_TRUE(sent);
    const auto* undo = sent->Object("UndoBet");
    ASSERT_TRUE(undo && undo->if_contains("interactable"));
    EXPECT_FALSE(undo->at("interactable").as_bool());
    Key(client, "backspace");
    client.Press("ClearBets");
    auto after = client.State();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->PrefInt("CarrotBets"), 6000);
    EXPECT_EQ(after->PrefInt("PizzaBets"), 100);
    EXPECT_EQ(NextResult(client).first, 6100) << client.Tail();
    QuitCleanly(client);
}

TEST(PlayerTools, AClientKilledAfterARebetPutsItBackAndTheServerChargesItOnce)
{
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    BackendProcess backend(Rounds(folder, 8));
    ASSERT_TRUE(backend.Ready());
    const auto args = ControlledClient::GameArgs(backend.Endpoints(), folder.Path("client"), kPlayer);
    int64_t after = 0;
    {
        ControlledClient first(args);
        ASSERT_TRUE(JoinWithTime(first, 4, 8)) << first.Tail();
        ASSERT_TRUE(PlaceCarrotAndPizza(first)) << first.Tail();
        EXPECT_EQ(NextBetReply(first).first, 200) << first.Tail();
        const auto result = NextResult(first);
        ASSERT_EQ(result.first, 150) << first.Tail();
        after = result.second;
        first.SkipSeen();
        // Enough of the round left for the restarted client to rejoin it
        // with time to send.
        ASSERT_TRUE(JoinWithTime(first, 6, 8)) << first.Tail();
        Key(first, "r");
        ASSERT_TRUE(first.WaitForState(
            [](const ClientState& s) { return s.PrefInt("CarrotBets") == 100 && s.PrefInt("PizzaBets") == 50; }, 5))
            << first.Tail();
        first.Kill();
    }
    ControlledClient second(args);
    // Only the join check puts the layout back, and only with time left.
    auto restored = second.WaitForState(
        [&](const ClientState& s) {
            return s.SceneIndex() == 1 && s.Text("CarrotBetsTxt1") == "100" && s.Text("PizzaBetsTxt1") == "50" &&
                   s.Text("balanceTxt") == std::to_string(after - 150);
        },
        30);
    ASSERT_TRUE(restored) << second.Tail();
    EXPECT_EQ(NextBetReply(second), std::make_pair(int64_t{200}, after - 150)) << second.Tail();
    EXPECT_EQ(backend.Balance(kPlayer), after - 150);
    EXPECT_EQ(NextResult(second).first, 150) << second.Tail();
    QuitCleanly(second);
}

} // namespace
} // namespace E2e
