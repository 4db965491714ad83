// A game server that floods the client: the client keeps answering its
// control channel, shows a repeated result once, and drops what it cannot
// take with a log line. The flood is bounded in count and time; nothing
// here asserts how fast the client answers (bench/ measures that).

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "e2e/BackendProcess.h"
#include "e2e/ControlledClient.h"
#include "e2e/ScratchFolder.h"
#include "support/LoopbackWsServer.h"

namespace E2e {
namespace {

using namespace std::chrono_literals;
using Engine::Testing::LoopbackWsServer;

constexpr const char* kSnapshot =
    R"(42["OnCurrentTimer",{"RoundCount":7,"gametimer":25,"previousWins":[1,2,3],"botsBetsDetails":[],)"
    R"("balance":"10000","userDailyWin":0,"currentWin":0}])";

std::string Result(int round)
{
    return R"(42["OnWinNo",{"RoundCount":)" + std::to_string(round) +
           R"(,"playerId":"","userIds":[],"winNo":3,"previousWin_single":[1,2,3],"winPoint":5,)"
           R"("data":{"status":true,"message":""}}])";
}

// Opens the session and "/", answers pings, and answers every
// RegisterPlayer with a join snapshot; the test sends the flood.
LoopbackWsServer::Options FloodingServer()
{
    LoopbackWsServer::Options options;
    options.greeting = {R"(0{"sid":"flood","upgrades":[],"pingInterval":25000,"pingTimeout":60000})", "40"};
    options.answer = [](const std::string& text) -> std::vector<std::string> {
        if (text == "2")
            return {"3"};
        if (text.rfind(R"(42["RegisterPlayer")", 0) == 0)
            return {kSnapshot};
        return {};
    };
    return options;
}

// Sends `perSecond` frames a second for `seconds`, in steps of 10 ms.
void Paced(LoopbackWsServer& server, const std::string& frame, int perSecond, int seconds)
{
    const int perStep = perSecond / 100;
    auto next = std::chrono::steady_clock::now();
    for (int step = 0; step < seconds * 100; ++step) {
        for (int i = 0; i < perStep; ++i)
            server.Send(frame);
        next += 10ms;
        std::this_thread::sleep_until(next);
    }
}

TEST(EventFlood, TheClientAnswersThroughAFloodShowsARepeatedResultOnceAndDropsTheExcess)
{
    ScratchFolder folder;
    BackendSettings settings;
    settings.dataDir = folder.Path("backend");
    BackendProcess backend(settings);
    ASSERT_TRUE(backend.Ready());
    LoopbackWsServer server(FloodingServer());
    const auto& at = backend.Endpoints();
    ControlledClient client({"client",
                             "--headless",
                             "--control",
                             "--data-dir",
                             folder.Path("client"),
                             "--userId",
                             "p1",
                             "--url",
                             at.balance,
                             "--GameId",
                             "4",
                             "--socketUrl",
                             server.Url("/socket.io/?EIO=3&transport=websocket"),
                             "--account-host",
                             HostOf(at.account),
                             "--balance-host",
                             HostOf(at.balance),
                             "--web-host",
                             HostOf(at.web),
                             "--seller-host",
                             HostOf(at.web),
                             "--ca-file",
                             at.ca});
    ASSERT_TRUE(client.Started());
    ASSERT_TRUE(
        client.WaitForState([](const ClientState& s) { return s.SceneIndex() == 1 && s.Touch("carrot") == true; }, 60))
        << client.Tail();

    // 2,000 events a second for two seconds, all the same result; the
    // control channel is asked for the state all along.
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        Paced(server, Result(7), 2000, 2);
        flooding = false;
    });
    int answered = 0;
    bool unanswered = false;
    while (flooding && !unanswered) {
        if (client.State(10))
            ++answered;
        else
            unanswered = true;
    }
    flood.join();
    EXPECT_FALSE(unanswered) << client.Tail();
    EXPECT_GE(answered, 1);
    ASSERT_TRUE(client.WaitForLine("the same result came again; it is shown once", 30)) << client.Tail();

    // Then a burst of different results at once, more than the client can
    // take while it arrives: the excess is dropped with a log line.
    for (int round = 8; round < 8 + 20000; ++round)
        server.Send(Result(round));
    EXPECT_TRUE(client.WaitForLine("[SocketIO] Dropped ", 60)) << client.Tail();
    auto after = client.State(30);
    ASSERT_TRUE(after) << client.Tail();
    EXPECT_EQ(after->SceneIndex(), 1);

    // A repeat is counted once per result, not once per copy.
    size_t repeats = 0;
    for (const auto& line : client.Lines())
        repeats += line.find("the same result came again") != std::string::npos ? 1u : 0u;
    EXPECT_EQ(repeats, 1u);
    client.Quit();
    EXPECT_EQ(client.Wait(30), 0);
}

} // namespace
} // namespace E2e
