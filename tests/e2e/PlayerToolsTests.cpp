// The player tools against the reference backend, through the control
// channel: every committed draw of a run verifies, a backend that cheats on
// its commitment is flagged, the statistics match the results the backend
// sent, and the player's own rounds survive a restart of the client.

#include "e2e/BackendProcess.h"
#include "e2e/ControlledClient.h"
#include "e2e/ScratchFolder.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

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

// Presses `button` until `panel` shows: the first game screen is rebuilt
// once when the socket first opens, which closes what was opened on it.
std::optional<ClientState> OpenPanel(ControlledClient& client, const std::string& button, const std::string& panel,
                                     const std::function<bool(const ClientState&)>& ready = {})
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (!client.WaitForState([&](const ClientState& s) { return s.SceneIndex() == 1 && s.Active(button); }, 20))
            return std::nullopt;
        client.Press(button);
        auto shown = client.WaitForState(
            [&](const ClientState& s) { return s.Active(panel) && (!ready || ready(s)); }, 3);
        if (shown)
            return shown;
    }
    return std::nullopt;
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
    BackendProcess backend(Rounds(folder, 3));
    ASSERT_TRUE(backend.Ready());
    ControlledClient client(ControlledClient::GameArgs(backend.Endpoints(), folder.Path("client"), kPlayer));

    constexpr size_t kRounds = 4;
    for (size_t i = 0; i < kRounds; ++i)
        ASSERT_TRUE(client.WaitForLine("Draw check: round ", 60)) << i << "\n" << client.Tail();
    auto results = Results(client);
    ASSERT_GE(results.size(), kRounds) << client.Tail();
    // Every result the client saw after it joined was committed and checked.
    for (const auto& [round, payload] : results) {
        EXPECT_EQ(LinesWith(client, "Draw check: round " + std::to_string(round) + " verified: "), 1u)
            << round << "\n" << client.Tail();
    }
    EXPECT_EQ(LinesWith(client, "NOT VERIFIED"), 0u) << client.Tail();

    // The newest result's history holds every round the fresh backend has
    // run (fewer than its nine slots): what the panel must count.
    const auto& newest = results.rbegin()->second;
    const auto& history = newest.at("previousWin_single").as_array();
    ASSERT_LE(history.size(), 9u);
    std::array<int, 10> counts{};
    for (const auto& winNo : history)
        ++counts.at(static_cast<size_t>(winNo.as_int64()));
    ASSERT_TRUE(OpenPanel(client, "OpenStatistics", "StatisticsPanel")) << client.Tail();
    client.Press("ShowWindow/10");
    const std::string rounds = std::to_string(history.size());
    auto shown = client.WaitForState(
        [&](const ClientState& s) {
            return s.Active("StatisticsPanel") && s.Text("statisticsBasis") == "Last 10 rounds: " + rounds + " seen so far";
        },
        10);
    ASSERT_TRUE(shown) << client.Tail();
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

    const std::string why = std::string(GetParam()) == "seed" ? "does not match the commitment" : ", but the server announced";
    auto line = client.WaitForLine(" NOT VERIFIED: ", 60);
    ASSERT_TRUE(line) << client.Tail();
    EXPECT_NE(line->find(why), std::string::npos) << *line;
    auto flagged = client.WaitForState(
        [](const ClientState& s) {
            return s.Active("Win_Panel") && s.Active("drawCheckBadge")
                && s.Text("drawCheckBadgeText") == "\u2717 Draw NOT verified";
        },
        30);
    EXPECT_TRUE(flagged) << client.Tail();
    EXPECT_EQ(LinesWith(client, "Draw check: round") , LinesWith(client, " NOT VERIFIED: "));
    QuitCleanly(client);
}

INSTANTIATE_TEST_SUITE_P(PlayerTools, TamperingBackend, ::testing::Values("seed", "result"));

TEST(PlayerTools, MyRoundsSurviveARestartOfTheClient)
{
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    BackendProcess backend(Rounds(folder, 12));
    ASSERT_TRUE(backend.Ready());
    const auto args = ControlledClient::GameArgs(backend.Endpoints(), folder.Path("client"), kPlayer);
    int64_t round = 0;
    {
        ControlledClient client(args);
        // A round joined with time left: the client's countdown then closes
        // with the server's, so its bet goes out in time.
        auto snapshot = client.WaitForLine("OnCurrentTimer  - ", 30);
        ASSERT_TRUE(snapshot) << client.Tail();
        auto open = client.WaitForState(
            [](const ClientState& s) {
                return s.SceneIndex() == 1 && s.Touch("carrot") == true
                    && s.Text("balanceTxt") == std::to_string(kStartingCoins);
            },
            30);
        ASSERT_TRUE(open) << client.Tail();
        client.Press("BetValueSelect/100");
        client.Press("carrot");
        client.Press("BetValueSelect/50");
        client.Press("chicken");
        ASSERT_TRUE(client.WaitForState([](const ClientState& s) { return s.PrefInt("ChickenBets") == 50; }, 10));
        auto reply = client.WaitForLine("OnBetsPlaced: ", 30);
        ASSERT_TRUE(reply) << client.Tail();
        auto result = client.WaitForLine("OnWinNo: ", 30);
        ASSERT_TRUE(result) << client.Tail();
        round = WholeAt(*LogPayload(*result, "OnWinNo: "), "RoundCount");
        auto kept = client.WaitForState(
            [](const ClientState& s) {
                return s.PrefString("MyRounds").value_or("").find("\"bets\":[100,0,0,0,0,0,0,50]") != std::string::npos;
            },
            10);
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

} // namespace
} // namespace E2e
