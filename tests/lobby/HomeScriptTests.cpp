#include "lobby/HomeScript.h"

#include "lobby/LoginScript.h"
#include "state/PrefKeys.h"

#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/host/HostCall.h"
#include "engine/host/RecordingHost.h"
#include "engine/prefs/PlayerPrefs.h"
#include "state/UserDetail.h"

#include <gtest/gtest.h>

namespace {

using Engine::PlayerPrefs;
using LobbyScripts::HomeScript;

class HomeScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousHost = Engine::HostBridge::SetCurrent(host);
        PlayerPrefs::UseMemory();
        UserDetail::UserId = 1;
    }
    void TearDown() override
    {
        Engine::HostBridge::SetCurrent(previousHost);
        PlayerPrefs::UseMemory();
        UserDetail::Clear();
    }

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
    ASSERT_EQ(host->Count(Engine::HostCallName::SetOrientation), 1u);

    PlayerPrefs::SetString(PrefKeys::username, "Ann");
    PlayerPrefs::SetFloat(PrefKeys::balance, 70.0f);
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
    EXPECT_EQ(shown, (std::vector<std::string>{"b", "c", "a", "b", "c"}));
}

TEST_F(HomeScriptTest, EmptyAnimationDoesNotHoldUpTheFrame)
{
    MakeHome({});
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
    loginPanel->SetActive(false);
    Engine::GameObject::Create("LoginScript")->AddComponent<LobbyScripts::LoginScript>(
        [&](LobbyScripts::LoginScript& s) { s.LoginPanel = loginPanel; });
    auto* home = MakeHome();
    runtime.RunFrames(1);
    for (auto key : {PrefKeys::email, PrefKeys::userId, PrefKeys::Murvelox_Music})
        PlayerPrefs::SetString(key, "x");
    home->Logout();
    EXPECT_TRUE(PlayerPrefs::Snapshot().empty());
    EXPECT_TRUE(loginPanel->activeSelf());
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(HomeScriptTest, PlayLoadsTheGameScene)
{
    std::string loaded;
    Engine::SceneManager::RegisterScene(1, "Zorel", [&] { loaded = "Zorel"; });
    auto* home = MakeHome();
    runtime.RunFrames(1);
    home->ZorelBtn("ignored");
    runtime.RunFrames(1);
    EXPECT_EQ(loaded, "Zorel");
}

} // namespace
