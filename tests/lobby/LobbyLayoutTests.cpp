#include <string>
#include <vector>

#include "WebRequestHandlerTestRig.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "scenes/LobbyScene.h"
#include "state/UserDetail.h"
#include "support/LayoutCheck.h"

namespace {

// Every panel state of the lobby, each opened in turn from a fresh lobby
// the way a player opens it, through the layout check every scene shares:
// the labels fit and keep off the screen's edges and each other, pressable
// objects do not overlap, and nothing under the open panel (a sub-panel
// over a card included) takes a press.
class LobbyLayout : public LobbyTest::LobbyRig {
protected:
    void SetUp() override
    {
        LobbyRig::SetUp();
        UserDetail::Name = "Asha Verma";
        UserDetail::ID = "1234";
        UserDetail::Balance = 1234567;
        UserDetail::Safechip = 25000;
        Engine::SceneManager::RegisterScene(3, "MainScene", Scenes::BuildLobbyScene);
    }
    void TearDown() override
    {
        UserDetail::Clear();
        LobbyRig::TearDown();
    }
    // A fresh lobby, then the presses in order; false when one cannot be made.
    bool Open(const std::vector<std::string>& presses, std::string* error)
    {
        Engine::SceneManager::LoadScene("MainScene");
        runtime.RunFrames(2);
        for (const auto& name : presses) {
            if (!runtime.QueuePress(name, error))
                return false;
            runtime.RunFrames(2);
        }
        return true;
    }
};

struct State {
    const char* name;
    std::vector<std::string> presses;
    const char* open; // the object that shows in this state
};

TEST_F(LobbyLayout, EveryPanelStateFitsAndTakesThePressesMeantForWhatIsUnderIt)
{
    const std::string home = "LoginScreenBtn";
    const State states[] = {
        {"sign-in", {}, "LoginPanel"},
        {"sign-up", {"ShowRegisterUI"}, "RegisterPanel"},
        {"password reset", {"ForgetPasswordBtn"}, "ForgetPasswordPanel"},
        {"home", {home}, "HomePanel"},
        {"profile", {home, "ShowProfileUI"}, "ProfilePanel"},
        {"avatar chooser", {home, "ShowProfileUI", "AvtarBtn"}, "AvtarPanel"},
        {"name change", {home, "ShowProfileUI", "NameChangeBtn"}, "ChangeNamePanel"},
        {"shop", {home, "ShowShopUI"}, "ShopPanel"},
        {"safe", {home, "ShowSafeUI"}, "SafeScript.SafePanel"},
        {"withdraw", {home, "ShowWithDrawUI"}, "WithDrawPanel"},
        {"withdraw by UPI", {home, "ShowWithDrawUI", "NewUPI_OriginalPos"}, "UPIPanel"},
        {"withdraw to a bank", {home, "ShowWithDrawUI", "NewBankAcc_OriginalPos"}, "BankAccountPanel"},
        {"rank", {home, "ShowRankUI"}, "RankPanel"},
        {"refer", {home, "ShowReferAndEarnUI"}, "ReferAndEarnPanel"},
        {"offers", {home, "DiamondOffer.ShowDiamondUI"}, "DiamondOffer.SafePanel"},
        {"diamonds", {home, "DiamondScript.ShowDiamondUI"}, "DiamondScript.SafePanel"},
        {"agent", {home, "AgentScript.ShowDiamondUI"}, "AgentScript.SafePanel"},
        {"mail", {home, "ShowMailUI"}, "MailPanel"},
        {"news", {home, "ShowNoticeUI"}, "NoticePanel"},
        {"help", {home, "ShowSupportUI"}, "SupportPanel"},
        {"rules", {home, "ShowRulesUI"}, "RulesPanel"},
        {"settings", {home, "ShowSettingUI"}, "SettingPanel"},
        {"quick menu", {home, "LobbyBtn"}, "LobbyPanel"},
    };
    for (const State& state : states) {
        std::string error;
        ASSERT_TRUE(Open(state.presses, &error)) << state.name << ": " << error;
        Engine::GameObject* open = Engine::GameObject::Find(state.open);
        ASSERT_NE(open, nullptr) << state.name;
        EXPECT_TRUE(open->activeInHierarchy()) << state.name;
        TestSupport::LayoutOptions options;
        // "Veg group" at 34 px fills its 200 px rect on one line in the
        // window; the estimate's half pixel per glyph for rounding takes it
        // 3 px past the rect.
        options.exempt = {"RulesPayout/8/name"};
        const auto faults = TestSupport::CheckLayout(options);
        EXPECT_TRUE(faults.empty()) << state.name << ":\n" << TestSupport::Describe(faults);
    }
}

TEST_F(LobbyLayout, BackClosesTheTopmostPanelThenAsksBeforeQuitting)
{
    host->SetBehavesAsAndroid(true);
    std::string error;
    ASSERT_TRUE(Open({"LoginScreenBtn", "ShowProfileUI", "AvtarBtn"}, &error)) << error;
    auto back = [&] {
        runtime.QueueKey(Engine::Key::Back);
        runtime.RunFrames(2);
    };
    auto shown = [](const char* name) {
        auto* object = Engine::GameObject::Find(name);
        return object != nullptr && object->activeInHierarchy();
    };
    back();
    EXPECT_FALSE(shown("AvtarPanel"));
    EXPECT_TRUE(shown("ProfilePanel")) << "one panel per press";
    back();
    EXPECT_FALSE(shown("ProfilePanel"));
    EXPECT_FALSE(runtime.IsQuitRequested());
    back();
    EXPECT_TRUE(shown("QuitPanel"));
    EXPECT_FALSE(runtime.IsQuitRequested());
    back();
    EXPECT_FALSE(shown("QuitPanel")) << "back on the question stays";
    back();
    ASSERT_TRUE(runtime.QueuePress("QuitGame", &error)) << error;
    runtime.RunFrames(2);
    EXPECT_TRUE(runtime.IsQuitRequested());
}

TEST_F(LobbyLayout, BackOnTheSignInOfAPlayerNotSignedInAsksBeforeQuitting)
{
    host->SetBehavesAsAndroid(true);
    std::string error;
    ASSERT_TRUE(Open({}, &error)) << error;
    runtime.QueueKey(Engine::Key::Back);
    runtime.RunFrames(2);
    auto* quit = Engine::GameObject::Find("QuitPanel");
    ASSERT_NE(quit, nullptr);
    EXPECT_TRUE(Engine::GameObject::Find("LoginPanel") != nullptr);
    EXPECT_FALSE(runtime.IsQuitRequested());
}

} // namespace
