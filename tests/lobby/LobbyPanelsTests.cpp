/*
 * Examines the finished lobby panel tree from its root, which the fixture supplies, rather than
 * one script at a time. It checks that names do not repeat, that the listed panels begin hidden
 * while the listed scripts already answer through Instance, and that pressing a button by name
 * reaches its operation. The name check underpins the rest, since FindChild and Press look objects
 * up by name alone.
 */
#include "scenes/LobbyPanels.h"

#include <set>

#include "LobbyPanelsFixture.h"
#include "engine/core/ui/Button.h"
#include "lobby/DiamondOffer.h"
#include "lobby/ProfileScript.h"
#include "lobby/RankScript.h"
#include "lobby/SafeScript.h"
#include "lobby/ShopScript.h"
#include "lobby/WithdrawPanelScript.h"

namespace {

class LobbyPanelsTest : public LobbyPanelsFixture {};

// Appends the object's own name before those of its descendants, depth first, and keeps repeats so
// the caller can detect them.
void CollectNames(const Engine::GameObject& object, std::vector<std::string>& names)
{
    names.push_back(object.name());
    for (size_t i = 0; i < object.childCount(); ++i)
        CollectNames(*object.GetChild(i), names);
}

TEST_F(LobbyPanelsTest, EveryObjectHasItsOwnName)
{
    std::vector<std::string> names;
    CollectNames(*root, names);
    std::set<std::string> seen;
    // insert reports false for a name already held, so with A, B, A the third entry fails and
    // prints A.
    for (const auto& name : names)
        EXPECT_TRUE(seen.insert(name).second) << name;
}

TEST_F(LobbyPanelsTest, PanelsStartHiddenAndTheirScriptsAreReachable)
{
    for (const char* panel : {"ProfilePanel", "ShopPanel", "DiamondOffer.SafePanel", "DiamondScript.SafePanel",
                              "SafeScript.SafePanel", "WithDrawPanel", "RankPanel", "ReferAndEarnPanel"}) {
        // ASSERT leaves the test here when a panel is missing, before the next line would use a
        // null pointer.
        ASSERT_NE(root->FindChild(panel), nullptr) << panel;
        EXPECT_FALSE(root->FindChild(panel)->activeSelf()) << panel;
    }
    EXPECT_NE(LobbyScripts::ProfileScript::Instance.Get(), nullptr);
    EXPECT_NE(LobbyScripts::ShopScript::Instance.Get(), nullptr);
    EXPECT_NE(LobbyScripts::DiamondOffer::Instance.Get(), nullptr);
    EXPECT_NE(LobbyScripts::SafeScript::Instance.Get(), nullptr);
    EXPECT_NE(LobbyScripts::WithdrawPanelScript::Instance.Get(), nullptr);
    EXPECT_NE(LobbyScripts::RankScript::Instance.Get(), nullptr);
}

TEST_F(LobbyPanelsTest, ButtonsNamedForAnOperationCallIt)
{
    // A few presses through the scene, each with the effect of its operation.
    LobbyScripts::SafeScript::Instance->ShowSafeUI();
    Press("TakeBtn");
    EXPECT_EQ(root->FindChild("Arrow")->transform().localEulerAngles.z, 180.0f);
    Press("CloseSafeUI");
    EXPECT_FALSE(Active("SafeScript.SafePanel"));

    LobbyScripts::ProfileScript::Instance->ShowProfileUI();
    Press("NameChangeBtn");
    EXPECT_TRUE(Active("ChangeNamePanel"));
    Press("NameChangecloseUI");
    EXPECT_FALSE(Active("ChangeNamePanel"));
}

} // namespace
