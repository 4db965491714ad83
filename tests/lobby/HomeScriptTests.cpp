/*
 * Tests the lobby's home panel on hand-made objects, a manual clock and a recording host. MakeHome
 * builds the panel, and a test then runs a frame to start the component before it calls a method
 * or queues a key. Preferences, the user record, the host settings and the lobby-origin flag are
 * shared by the whole process, so SetUp, TearDown and some tests put them back. The Play tests
 * read their result from the launch extras left on the host and from the scene callback.
 */
#include "lobby/HomeScript.h"

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/host/HostCall.h"
#include "engine/host/RecordingHost.h"
#include "engine/prefs/PlayerPrefs.h"
#include "lobby/LoginScript.h"
#include "lobby/PlayerSession.h"
#include "state/GameOrigin.h"
#include "state/HostSettings.h"
#include "state/PrefKeys.h"
#include "state/UserDetail.h"

namespace {

using Engine::PlayerPrefs;
using LobbyScripts::HomeScript;

class HomeScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetCurrent hands back the host it replaces; TearDown needs that pointer to restore it.
        previousHost = Engine::HostBridge::SetCurrent(host);
        PlayerPrefs::UseMemory();
        // A non-zero id counts as a player being present, which Play requires; the test for a
        // missing player sets it back to 0.
        UserDetail::UserId = 1;
    }
    void TearDown() override
    {
        Engine::HostBridge::SetCurrent(previousHost);
        PlayerPrefs::UseMemory();
        UserDetail::Clear();
    }

    // Builds the panel and its script without running a frame, so a test can still prepare state
    // before the script starts. Panel and picture are kept in the fixture because tests check them
    // directly. An empty list gives a home without animation.
    HomeScript* MakeHome(std::vector<std::string> frames = {"a", "b", "c"})
    {
        panel = Engine::GameObject::Create("HomePanel");
        auto text = [](const char* name) { return Engine::GameObject::Create(name)->AddComponent<Engine::UI::Text>(); };
        auto* name = text("HomeScript.NameTxt");
        auto* balance = text("Balance");
        anim = Engine::GameObject::Create("LobbyAnimpnel")->AddComponent<Engine::UI::Image>();
        return Engine::GameObject::Create("HomeScript")->AddComponent<HomeScript>([&](HomeScript& s) {
            s.HomePanel = panel;
            s.NameTxt = name;
            s.Balance = balance;
            s.LobbyAnimpnel = anim;
            s.Lobbyframe = frames;
        });
    }

    // Declared before the other members, so the runtime exists before any object is created and is
    // destroyed after them.
    Engine::Runtime runtime{std::make_shared<Engine::ManualClock>()};
    std::shared_ptr<Engine::RecordingHost> host = std::make_shared<Engine::RecordingHost>();
    std::shared_ptr<Engine::HostBridge> previousHost;
    Engine::GameObject* panel = nullptr;
    Engine::UI::Image* anim = nullptr;
};

TEST_F(HomeScriptTest, ShowsTheStoredUserOrEmptyNameAndZero)
{
    auto* home = MakeHome();
    runtime.RunFrames(1);
    EXPECT_EQ(home->NameTxt->text, "");
    EXPECT_EQ(home->Balance->text, "0");
    // Starting the panel must ask the host for an orientation exactly once.
    ASSERT_EQ(host->Count(Engine::HostCallName::SetOrientation), 1u);

    PlayerPrefs::SetString(PrefKeys::username, "Ann");
    PlayerPrefs::SetFloat(PrefKeys::balance, 70.0f);
    // The panel is hidden first, so finding it active afterwards proves that ShowHomeUI opened it.
    // The same call must read the preferences again, as both were written after the first frame.
    // The stored float 70.0 is shown without decimals.
    panel->SetActive(false);
    home->ShowHomeUI();
    EXPECT_EQ(home->NameTxt->text, "Ann");
    EXPECT_EQ(home->Balance->text, "70");
    EXPECT_TRUE(panel->activeSelf());
}

TEST_F(HomeScriptTest, AnimationShowsOnePicturePerFrameInALoop)
{
    MakeHome();
    std::vector<std::string> shown;
    for (int i = 0; i < 5; ++i) {
        runtime.RunFrames(1);
        shown.push_back(anim->sprite);
    }
    // The index moves on before a picture is shown, so the first frame gives entry 1, not entry 0.
    // With three pictures, five frames visit 1, 2, 0, 1, 2.
    EXPECT_EQ(shown, (std::vector<std::string>{"b", "c", "a", "b", "c"}));
}

TEST_F(HomeScriptTest, EmptyAnimationDoesNotHoldUpTheFrame)
{
    MakeHome({});
    // RunFrames returns the number of frames it ran, so 3 shows that an empty picture list neither
    // blocks a frame nor ends the run. The sprite stays untouched.
    EXPECT_EQ(runtime.RunFrames(3), 3);
    EXPECT_EQ(anim->sprite, "");
}

TEST_F(HomeScriptTest, BackKeyQuitsOnlyWhereTheHostBehavesAsAndroid)
{
    MakeHome();
    runtime.RunFrames(1);
    // Not Android first: a quit cannot be taken back.
    for (bool android : {false, true}) {
        host->SetBehavesAsAndroid(android);
        runtime.QueueKey(Engine::Key::Back);
        runtime.RunFrames(3);
        EXPECT_EQ(runtime.IsQuitRequested(), android) << android;
    }
}

TEST_F(HomeScriptTest, LogoutForgetsEveryKeyAndReturnsToSignIn)
{
    auto* loginPanel = Engine::GameObject::Create("LoginPanel");
    // Hidden beforehand, so that its being active at the end can only come from the logout.
    loginPanel->SetActive(false);
    Engine::GameObject::Create("LoginScript")
        ->AddComponent<LobbyScripts::LoginScript>([&](LobbyScripts::LoginScript& s) { s.LoginPanel = loginPanel; });
    auto* home = MakeHome();
    runtime.RunFrames(1);
    // One of these keys is not about the account at all: logging out must empty the whole store,
    // not just the sign-in data.
    for (auto key : {PrefKeys::email, PrefKeys::userId, PrefKeys::Murvelox_Music})
        PlayerPrefs::SetString(key, "x");
    home->Logout();
    EXPECT_TRUE(PlayerPrefs::Snapshot().empty());
    EXPECT_TRUE(loginPanel->activeSelf());
    EXPECT_FALSE(panel->activeSelf());
}

// Play opens the game as the host application would: a launch intent for
// the signed-in player, then the launch screen.
TEST_F(HomeScriptTest, PlayLaunchesTheGameForTheSignedInPlayer)
{
    std::string loaded;
    Engine::SceneManager::RegisterScene(0, "Launch", [&] { loaded = "Launch"; });
    // The host starts with extras from an earlier launch. Play must replace userId and GameId,
    // here demo with 12 and 5 with 4, but keep the two addresses as they are.
    host->SetExtras(Engine::ScriptedHost::Extras{{"userId", "demo"},
                                                 {"url", "http://127.0.0.1:4100"},
                                                 {"GameId", "5"},
                                                 {"socketUrl", "ws://127.0.0.1:3100/socket.io/"}});
    LobbyScripts::SignedInUser player;
    player.user_id = 12;
    player.id = "12";
    player.userId = "12";
    // Signing in replaces the id 1 from SetUp, so the 12 expected below can only come from this
    // player.
    ASSERT_TRUE(LobbyScripts::PlayerSession::SignIn(player, 500, 0));
    auto* home = MakeHome();
    runtime.RunFrames(1);
    home->ZorelBtn("ignored");
    // The scene callback has run only once another frame has passed, so the loaded name is checked
    // after it.
    runtime.RunFrames(1);
    EXPECT_EQ(loaded, "Launch");
    EXPECT_TRUE(GameOrigin::OpenedFromLobby());
    // The flag outlives the test, and the test without a player expects it to be false.
    GameOrigin::SetOpenedFromLobby(false);
    auto extra = [&](const char* name) { return host->GetExtraString(name).Value(); };
    EXPECT_EQ(extra("userId"), "12");
    EXPECT_EQ(extra("GameId"), "4");
    EXPECT_EQ(extra("url"), "http://127.0.0.1:4100");
    EXPECT_EQ(extra("socketUrl"), "ws://127.0.0.1:3100/socket.io/");
    EXPECT_EQ(host->Count(Engine::HostCallName::StartGameActivity), 1u);
}

TEST_F(HomeScriptTest, PlayWithoutLaunchAddressesUsesTheConfiguredHosts)
{
    // Without address extras the launch falls back to these settings. The url is the balance host
    // with a scheme in front, while the socket address keeps the IP but uses port 3000 in place of
    // either configured port.
    HostSettings::Current().accountHost = "10.0.0.5:5000";
    HostSettings::Current().balanceHost = "10.0.0.5:4400";
    Engine::SceneManager::RegisterScene(0, "Launch", [] {});
    UserDetail::UserId = 77;
    auto* home = MakeHome();
    runtime.RunFrames(1);
    home->ZorelBtn("ignored");
    GameOrigin::SetOpenedFromLobby(false);
    auto extra = [&](const char* name) { return host->GetExtraString(name).Value(); };
    EXPECT_EQ(extra("userId"), "77");
    EXPECT_EQ(extra("url"), "http://10.0.0.5:4400");
    EXPECT_EQ(extra("socketUrl"), "ws://10.0.0.5:3000/socket.io/?EIO=3&transport=websocket");
    // The settings are global and TearDown does not reset them, so the defaults are restored here.
    HostSettings::Current() = HostSettings{};
}

TEST_F(HomeScriptTest, PlayWithoutAPlayerAsksForASignIn)
{
    std::string loaded;
    Engine::SceneManager::RegisterScene(0, "Launch", [&] { loaded = "Launch"; });
    auto* loginPanel = Engine::GameObject::Create("LoginPanel");
    loginPanel->SetActive(false);
    Engine::GameObject::Create("LoginScript")
        ->AddComponent<LobbyScripts::LoginScript>([&](LobbyScripts::LoginScript& s) { s.LoginPanel = loginPanel; });
    UserDetail::UserId = 0;
    auto* home = MakeHome();
    runtime.RunFrames(1);
    home->ZorelBtn("ignored");
    runtime.RunFrames(1);
    // Pending host work has to run before the toast list is read. The checks after it cover every
    // effect of a launch: no scene, no origin flag and no game activity, only the sign-in panel
    // and a message.
    host->RunPending();
    EXPECT_EQ(loaded, "");
    EXPECT_FALSE(GameOrigin::OpenedFromLobby());
    EXPECT_TRUE(loginPanel->activeSelf());
    EXPECT_EQ(host->Toasts(), std::vector<std::string>{"Sign in or play as a guest first"});
    EXPECT_EQ(host->Count(Engine::HostCallName::StartGameActivity), 0u);
}

} // namespace
