#include "game/LobbyServerRequest.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "GameScreenTestKit.h"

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
    auto* lobby = Engine::GameObject::Create("LobbyServerRequest")->AddComponent<LobbyServerRequest>(
        [&](LobbyServerRequest& l) { l.socket = socket; });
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

TEST_F(LobbyServerRequestTest, WithoutASocketItStillOpensTheLobby)
{
    Engine::GameObject::Create("LobbyServerRequest")->AddComponent<LobbyServerRequest>();
    Frames(2);
    EXPECT_EQ(Engine::SceneManager::GetActiveScene().name, "MainScene");
    EXPECT_TRUE(log.Contains("LobbyServerRequest: no socket set"));
}

} // namespace
