/*
 * Opens and closes the rules panel once and checks that opening also moves the scroll view to its
 * top.
 */
#include "lobby/RulesScript.h"

#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"

namespace {

TEST(RulesScript, AlwaysOpensAtTheTopOfTheText)
{
    Engine::Runtime runtime{std::make_shared<Engine::ManualClock>()};
    auto* panel = Engine::GameObject::Create("RulesPanel");
    panel->SetActive(false);
    auto* scroll = Engine::GameObject::Create("scrollbar")->AddComponent<Engine::UI::ScrollRect>();
    // A vertical position of 1 is the top of a ScrollRect. Starting at 0.2 makes the move visible;
    // a start at 1 would pass even if ShowRulesUI left the scroll view alone.
    scroll->verticalNormalizedPosition = 0.2f;
    auto* rules = Engine::GameObject::Create("RulesScript")
                      ->AddComponent<LobbyScripts::RulesScript>([&](LobbyScripts::RulesScript& s) {
                          s.RulesPanel = panel;
                          s.scrollbar = scroll;
                      });
    rules->ShowRulesUI();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(scroll->verticalNormalizedPosition, 1.0f);
    rules->CloseRulesUI();
    EXPECT_FALSE(panel->activeSelf());
}

} // namespace
