#include "game/LobbyServerRequest.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "GameScreenTestKit.h"
#include "scenes/LobbyScene.h"
#include "state/HostSettings.h"

namespace {

class LobbyServerRequestTest : public GameScreenTest::Screen {
protected:
    size_t Lines(const std::string& text) const
    {
        const auto lines = log.Lines();
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), text));
    }
};

TEST_F(LobbyServerRequestTest, OpensTheLobbyAndFollowsTheSocketsOpenAndDisconnected)
{
    Open();
    auto* lobby =
        Engine::GameObject::Create("LobbyServerRequest")->AddComponent<LobbyServerRequest>([&](LobbyServerRequest& l) {
            l.socket = socket;
        });
    auto flag = lobby->isConnected;
    Frames(2);
    EXPECT_EQ(Lines("LobbyServerRequest"), 1u);
    EXPECT_EQ(Engine::SceneManager::GetActiveScene().name, "MainScene");

    // The watch outlives its scene on the socket; "open" comes from the
    // network thread.
    // The pseudo-event runs on the network thread, after the packet's sid is
    // taken, so the flag is awaited rather than read at once.
    Deliver(GameScreenTest::Strings{});
    EXPECT_TRUE(Engine::Testing::WaitUntil([&] { return flag->load(); }));
    EXPECT_EQ(Lines("connected"), 1u);
    Deliver("disconnected");
    EXPECT_FALSE(flag->load());
    EXPECT_EQ(Lines("disconnected"), 1u);
}

// In the lobby itself the watch follows the socket but never loads the
// lobby again, which would rebuild it (and the watch) on every frame.
TEST_F(LobbyServerRequestTest, TheLobbyHoldsTheWatchAndTheKeepAliveSocketOfItsSetting)
{
    const HostSettings saved = HostSettings::Current();
    Engine::SceneManager::RegisterScene(3, "MainScene", Scenes::BuildLobbyScene);
    for (bool keepalive : {false, true}) {
        Engine::Testing::LoopbackWsServer server;
        HostSettings::Current().keepaliveUrl = keepalive ? server.Url("/keepalive") : "";
        log.Clear();
        Engine::SceneManager::LoadScene("MainScene");
        Frames(10);
        EXPECT_EQ(Lines("LobbyServerRequest"), 1u) << keepalive;
        ASSERT_NE(Engine::GameObject::Find("LobbyServerRequest"), nullptr);
        EXPECT_EQ(Engine::GameObject::Find("SocketConnectionManager") != nullptr, keepalive);
        if (keepalive) {
            EXPECT_TRUE(FramesUntil([&] { return log.Contains("Socket connected."); }));
            EXPECT_EQ(server.LastTarget(), "/keepalive");
        }
        // The keep-alive socket belongs to the lobby and goes with it.
        Engine::SceneManager::LoadScene(1);
        Frames(2);
        EXPECT_EQ(Engine::GameObject::Find("SocketConnectionManager"), nullptr);
        EXPECT_EQ(server.Opened(), keepalive ? 1u : 0u);
    }
    HostSettings::Current() = saved;
}

// The watch's subscriptions are made once per socket, however often the
// lobby is loaded: each change of the link is logged once.
TEST_F(LobbyServerRequestTest, ALobbyLoadedManyTimesFollowsTheSocketOnce)
{
    Open();
    for (int i = 0; i < 3; ++i) {
        Engine::GameObject::Create("LobbyServerRequest" + std::to_string(i))
            ->AddComponent<LobbyServerRequest>([&](LobbyServerRequest& l) { l.socket = socket; });
        Frames(2);
    }
    Deliver("disconnected");
    EXPECT_EQ(Lines("disconnected"), 1u);
}

TEST_F(LobbyServerRequestTest, WithoutASocketItStillOpensTheLobby)
{
    Engine::GameObject::Create("LobbyServerRequest")->AddComponent<LobbyServerRequest>();
    Frames(2);
    EXPECT_EQ(Engine::SceneManager::GetActiveScene().name, "MainScene");
    EXPECT_TRUE(log.Contains("LobbyServerRequest: no socket set"));
}

} // namespace
