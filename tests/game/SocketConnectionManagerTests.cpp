/*
 * Runs the keep-alive socket against a real loopback server while a manual clock drives the
 * frames. Connecting and dropping happen in real time, so the tests wait for the connected flag;
 * the reconnect check follows game time, so they advance the clock for it. A recording host stands
 * in for the platform and decides whether the network counts as reachable.
 */
#include "game/SocketConnectionManager.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/host/HostBridge.h"
#include "engine/host/RecordingHost.h"
#include "support/LoopbackWsServer.h"

namespace {

using Engine::Testing::WaitUntil;

class SocketConnectionManagerTest : public ::testing::Test {
protected:
    // SetCurrent hands back the host it replaces, which TearDown puts in place again so that later
    // tests do not run on this one.
    void SetUp() override { previousHost = Engine::HostBridge::SetCurrent(host); }
    void TearDown() override
    {
        // The runtime goes first, so its objects are torn down while the recording host is still
        // the current one.
        runtime.reset();
        Engine::HostBridge::SetCurrent(previousHost);
    }
    SocketConnectionManager* Create()
    {
        auto* object = Engine::GameObject::Create("SocketConnectionManager");
        // The address is set in the callback, before the frame below runs, because the first frame
        // is what opens the connection.
        auto* manager = object->AddComponent<SocketConnectionManager>(
            [&](SocketConnectionManager& m) { m.url = server.Url("/keepalive"); });
        runtime->RunFrames(1);
        return manager;
    }

    Engine::Testing::LoopbackWsServer server;
    Engine::LogCapture log;
    std::shared_ptr<Engine::RecordingHost> host = std::make_shared<Engine::RecordingHost>();
    std::shared_ptr<Engine::HostBridge> previousHost;
    std::shared_ptr<Engine::ManualClock> clock = std::make_shared<Engine::ManualClock>();
    // Declared last so that it is destroyed first, while the server, the log and the clock it was
    // given still exist.
    std::unique_ptr<Engine::Runtime> runtime = std::make_unique<Engine::Runtime>(clock);
};

TEST_F(SocketConnectionManagerTest, ConnectsOnItsFirstFrameAndAgainWithinFiveSecondsOfALoss)
{
    SocketConnectionManager* manager = Create();
    ASSERT_TRUE(WaitUntil([&] { return manager->isConnected.load(); }));
    EXPECT_EQ(server.LastTarget(), "/keepalive");
    EXPECT_TRUE(log.Contains("Socket connected."));

    server.DropAll();
    ASSERT_TRUE(WaitUntil([&] { return !manager->isConnected.load(); }));
    // Thirty frames with the link down must give one log line, not one per frame.
    runtime->RunFrames(30);
    EXPECT_EQ(log.Count("Socket disconnected."), 1u);

    runtime->Advance(SocketConnectionManager::reconnectCheckSeconds);
    EXPECT_TRUE(log.Contains("Internet connection available. Attempting to reconnect..."));
    ASSERT_TRUE(WaitUntil([&] { return manager->isConnected.load(); }));
    EXPECT_EQ(server.Opened(), 2u);
}

TEST_F(SocketConnectionManagerTest, OfflineItDoesNotTryAgain)
{
    SocketConnectionManager* manager = Create();
    ASSERT_TRUE(WaitUntil([&] { return manager->isConnected.load(); }));
    // The network is taken away before the link is dropped, so no check can find the link lost
    // while the host still reports it reachable.
    host->SetReachable(false);
    server.DropAll();
    ASSERT_TRUE(WaitUntil([&] { return !manager->isConnected.load(); }));
    runtime->Advance(3 * SocketConnectionManager::reconnectCheckSeconds);
    EXPECT_FALSE(log.Contains("Attempting to reconnect"));
    EXPECT_EQ(server.Opened(), 1u);
}

TEST_F(SocketConnectionManagerTest, ANewAttemptReplacesTheLinkAndTheOneInFlightWithoutWaiting)
{
    SocketConnectionManager* manager = Create();
    // Replaced while its connect may still be on the way, then once more
    // when it is up: each time the previous socket is shut first.
    manager->Connect();
    ASSERT_TRUE(WaitUntil([&] { return manager->isConnected.load(); }));
    manager->Connect();
    // The flag may still be true from the link being replaced, so the wait also asks for a second
    // connection on the server.
    ASSERT_TRUE(WaitUntil([&] { return manager->isConnected.load() && server.Opened() >= 2; }));
    runtime.reset();
    // Three attempts were made, but the first may be cut off before the server counts it as
    // opened, so both 2 and 3 are right.
    EXPECT_LE(server.Opened(), 3u);
}

} // namespace
