/*
 * Checks the freshly built game screen as a still object tree, once for each of two build
 * positions. The fixture installs in-memory preferences and a recording host, creates a runtime on
 * a manual clock, builds the scene and counts the object names. The tests then look objects up by
 * name and check their components, starting visibility and drawing order, so they see just what
 * the builder itself sets up. Lookups take the first match, which is why unique names are a test
 * of their own.
 */
#include "scenes/GameScene.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/BoxCollider2D.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/ui/Button.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/RichText.h"
#include "engine/core/ui/Selectable.h"
#include "engine/core/ui/Text.h"
#include "engine/host/HostBridge.h"
#include "engine/host/RecordingHost.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/BettingSpot.h"
#include "game/Zorel_CardController.h"
#include "support/Need.h"

namespace {

// Builds the screen without running a frame: nothing connects or starts.
class GameSceneTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        // Preferences, host and runtime have to be in place before the scene is built, because its
        // objects are created during the build.
        Engine::PlayerPrefs::UseMemory();
        previousHost = Engine::HostBridge::SetCurrent(host);
        runtime = std::make_unique<Engine::Runtime>(std::make_shared<Engine::ManualClock>());
        Scenes::BuildGameScene(GetParam());
        for (Engine::GameObject* object : Engine::AllObjects())
            ++names[object->name()];
    }
    void TearDown() override
    {
        // The runtime goes first, so the recording host is still the current one while the scene's
        // objects are destroyed.
        runtime.reset();
        Engine::HostBridge::SetCurrent(previousHost);
    }
    Engine::GameObject* Object(const std::string& name) const
    {
        // Hidden objects must be found here too: the tests ask for inactive panels and labels by
        // name.
        for (Engine::GameObject* object : Engine::AllObjects()) {
            if (object->name() == name)
                return object;
        }
        return nullptr;
    }

    // The component T of object `name`; a missing one fails this test by name.
    template <class T>
    T& Need(const std::string& name) const
    {
        Engine::GameObject& object = TestSupport::Need(Object(name), name);
        return TestSupport::Need(object.GetComponent<T>(), name);
    }

    std::shared_ptr<Engine::RecordingHost> host = std::make_shared<Engine::RecordingHost>();
    std::shared_ptr<Engine::HostBridge> previousHost;
    std::unique_ptr<Engine::Runtime> runtime;
    std::map<std::string, int> names;
};

TEST_P(GameSceneTest, EveryObjectHasAUniqueName)
{
    for (const auto& [name, count] : names)
        EXPECT_EQ(count, 1) << name;
}

TEST_P(GameSceneTest, TheControlsAreButtonsNamedAfterWhatTheyCall)
{
    for (const char* name :
         {"BetValueSelect/10", "BetValueSelect/50", "BetValueSelect/100", "BetValueSelect/1000", "BetValueSelect/10000",
          "RefreshCoins", "ExitLobby", "soundONOFF", "BuyCoin", "onExityes", "onNoExit"}) {
        Engine::GameObject* object = Object(name);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_NE(object->GetComponent<Engine::UI::Button>(), nullptr) << name;
    }
}

TEST_P(GameSceneTest, TheTableHoldsTheEightSpotsClosedUntilARoundStarts)
{
    // The position in this list is the expected spotType, so papaya must be 1 and chicken 7. It
    // also picks the label names: tomato at 3 goes with Bet_Text/3 and Bet_TextGameobject/3.
    const std::vector<std::string> items = {"carrot", "papaya", "Cabbage", "tomato",
                                            "roll",   "hotdog", "pizza",   "chicken"};
    auto& cards = Zorel::Gameplay::Zorel_CardController::Instance.Require();
    // The equal size, together with finding each of the eight spots in TableObjs below, rules out
    // extra or repeated entries.
    ASSERT_EQ(cards.TableObjs.size(), items.size());
    for (size_t k = 0; k < items.size(); ++k) {
        Engine::GameObject& spot = TestSupport::Need(Object(items[k]), items[k]);
        EXPECT_EQ(static_cast<size_t>(Need<BettingSpot>(items[k]).spotType), k);
        EXPECT_FALSE(Need<Engine::BoxCollider2D>(items[k]).enabled()) << items[k];
        EXPECT_NE(std::find(cards.TableObjs.begin(), cards.TableObjs.end(), &spot), cards.TableObjs.end());
        for (const std::string& label : {"Bet_Text/" + std::to_string(k), "Bet_TextGameobject/" + std::to_string(k)})
            EXPECT_FALSE(TestSupport::Need(Object(label), label).activeSelf()) << label;
    }
}

TEST_P(GameSceneTest, TheRoundStateStartsWaiting)
{
    for (const char* shown : {"waitForBetScreen", "waittext", "balanceTxt", "BalanceTextPro"}) {
        EXPECT_TRUE(TestSupport::Need(Object(shown), shown).activeInHierarchy()) << shown;
    }
    // activeInHierarchy also counts the parents, so an object can pass as hidden because an
    // ancestor is inactive.
    for (const char* hidden : {"countdownTxt", "pausePanel", "exitPopup", "balanceBoxText", "Win_Text_base"}) {
        EXPECT_FALSE(TestSupport::Need(Object(hidden), hidden).activeInHierarchy()) << hidden;
    }
}

// Drawing order is hierarchy order. A modal panel's veil must lie over
// everything that is not part of a panel drawn above it: nothing below may
// draw over the veil or take a press through it.
TEST_P(GameSceneTest, NothingBelowAModalPanelIsDrawnOverItsVeil)
{
    const std::vector<std::string> modals = {"LeaderBoardScreen", "CoinSellerPanel", "StatisticsPanel", "MyRoundsPanel",
                                             "DrawCheckPanel",    "HelpPanel",       "pausePanel",      "exitPopup"};
    const std::vector<Engine::GameObject*> all = Engine::AllObjects();
    // Walks up the parent chain. An object counts as within itself, so the panel's own image is
    // not held against it.
    auto within = [](const Engine::GameObject* object, const Engine::GameObject* panel) {
        for (const Engine::GameObject* at = object; at != nullptr; at = at->parent()) {
            if (at == panel)
                return true;
        }
        return false;
    };
    // A Selectable counts even without a graphic, as it could take a press through the veil.
    auto visible = [](const Engine::GameObject* object) {
        return object->GetComponent<Engine::UI::Image>() || object->GetComponent<Engine::UI::Text>() ||
               object->GetComponent<Engine::UI::RichText>() || object->GetComponent<Engine::UI::Selectable>();
    };
    for (size_t i = 0; i < all.size(); ++i) {
        if (std::find(modals.begin(), modals.end(), all[i]->name()) == modals.end())
            continue;
        for (size_t j = i + 1; j < all.size(); ++j) {
            if (!visible(all[j]) || within(all[j], all[i]))
                continue;
            // The search starts after the current panel, so neither that panel nor an earlier one
            // excuses the object. For pausePanel, a button inside a later exitPopup passes, while
            // a loose image after pausePanel fails.
            const bool inLaterModal = std::any_of(
                all.begin() + static_cast<std::ptrdiff_t>(i) + 1, all.end(), [&](const Engine::GameObject* m) {
                    return std::find(modals.begin(), modals.end(), m->name()) != modals.end() && within(all[j], m);
                });
            EXPECT_TRUE(inLaterModal) << all[j]->name() << " is drawn over " << all[i]->name();
        }
    }
}

// The wait text lies below the result panel, which shows the round's own
// figures while the player waits.
TEST_P(GameSceneTest, TheWaitTextIsDrawnBelowTheResultPanel)
{
    const std::vector<Engine::GameObject*> all = Engine::AllObjects();
    auto at = [&](const std::string& name) { return std::find(all.begin(), all.end(), Object(name)) - all.begin(); };
    EXPECT_LT(at("waittext"), at("Win_Panel"));
    EXPECT_LT(at("waittext"), at("Win_Text_base"));
}

// The parameter goes straight to BuildGameScene, so another build position is covered by adding
// its number here.
INSTANTIATE_TEST_SUITE_P(GameScene, GameSceneTest, ::testing::Values(1, 2));

} // namespace
