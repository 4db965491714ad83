/*
 * Builds the table side by hand, lets Scenes::BuildGameBoards add the boards to the same root, and
 * then checks how the two were joined. The builder has to find the timer, bet manager, betting
 * spots and input handler already in place, so BuildTableSide() comes first in each test. The
 * other checks cover the order of the wheel and result lists and the uniqueness of object names.
 */
#include "scenes/GameSceneBoards.h"

#include <cmath>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "BoardsTestKit.h"
#include "engine/core/BoxCollider2D.h"
#include "engine/core/ui/Image.h"
#include "game/BettingSpot.h"
#include "game/Zorel_BetManager.h"
#include "game/Zorel_CardController.h"
#include "game/Zorel_InputHandler.h"
#include "game/Zorel_RoundWinningHandler.h"

namespace {

using Zorel::Gameplay::Zorel_CardController;
using Zorel::Gameplay::Zorel_RoundWinningHandler;

// Uses its own table builder because World::BuildBoards() creates neither the bet manager nor the
// betting spots that these tests look for.
class GameSceneBoardsTest : public BoardsTest::World {
protected:
    // The table's side as the game scene builds it, before the boards.
    void BuildTableSide()
    {
        root = Engine::GameObject::Create("GameRoot");
        timer = root->AddComponent<Zorel::Gameplay::Zorel_Timer>();
        manager = root->AddComponent<Zorel::Gameplay::Zorel_BetManager>();
        table = Engine::GameObject::Create("Zorel_UiHandler", root)->AddComponent<Zorel::UI::Zorel_UiHandler>();
        input = Engine::GameObject::Create("table", root)->AddComponent<Zorel_InputHandler>();
        int k = 0;
        // The order matters: the running index is cast to the spot type, so "carrot" gets 0 and
        // "chicken" gets 7.
        for (const char* name : {"carrot", "papaya", "Cabbage", "tomato", "roll", "hotdog", "pizza", "chicken"}) {
            auto* spot = Engine::GameObject::Create(name, input->gameObject());
            spot->AddComponent<BettingSpot>()->spotType = static_cast<Zorel::Utility::Spots>(k++);
            spot->AddComponent<Engine::BoxCollider2D>();
        }
    }

    Zorel::Gameplay::Zorel_BetManager* manager = nullptr;
    Zorel_InputHandler* input = nullptr;
};

TEST_F(GameSceneBoardsTest, BoardsAreWiredToTheTableOfBothGames)
{
    for (int buildIndex : {1, 2}) {
        BuildTableSide();
        Scenes::BuildGameBoards(root, buildIndex);
        auto* wheel = root->GetComponentInChildren<Zorel_CardController>();
        ASSERT_NE(wheel, nullptr);
        ASSERT_EQ(wheel->TableObjs.size(), 8u);
        // The spot object is spelled with a capital, unlike the "cabbage" picture in the lists, so
        // the two are not interchangeable as lookup names.
        EXPECT_EQ(wheel->TableObjs[2]->name(), "Cabbage");
        EXPECT_EQ(wheel->betManager, manager);
        EXPECT_EQ(input->cardController, wheel);
        EXPECT_EQ(timer->needle, wheel->needle);
        EXPECT_NE(timer->WheelToRotate, nullptr);
        EXPECT_EQ(table->Win_Text_base, Object("Win_Text_base"));
        EXPECT_EQ(table->content, Object("content"));
        EXPECT_EQ(table->target_panel, Object("target_panel"));
        // The old root goes, and a frame runs, before the second game is built, so its lookups
        // start from a fresh scene.
        Engine::Destroy(root);
        runtime->RunFrames(1);
    }
}

TEST_F(GameSceneBoardsTest, ListsFollowTheOrderOfTheWinNumbers)
{
    BuildTableSide();
    Scenes::BuildGameBoards(root, 1);
    auto* wheel = root->GetComponentInChildren<Zorel_CardController>();
    auto* result = root->GetComponentInChildren<Zorel_RoundWinningHandler>();
    ASSERT_NE(result, nullptr);
    const char* pictures[] = {"carrot", "papaya", "cabbage", "tomato", "roll", "hotdog", "pizza", "chicken"};
    ASSERT_EQ(wheel->ItemsForSpin.size(), 8u);
    ASSERT_EQ(wheel->owlimages.size(), 8u);
    // The result lists hold ten entries where the wheel has eight, because win numbers 8 and 9
    // stand for the "veg" and "nonveg" groups and have no item on the wheel.
    ASSERT_EQ(result->WinningRing.size(), 10u);
    ASSERT_EQ(result->Imgs.size(), 10u);
    EXPECT_EQ(result->previousWins.size(), 9u);
    EXPECT_EQ(result->TopWinner3.size(), 3u);
    for (size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(wheel->ItemsForSpin[k]->GetComponent<Engine::UI::Image>()->sprite, pictures[k]);
        EXPECT_EQ(result->Imgs[k], pictures[k]);
        // Item k sits k x 45 degrees clockwise from the needle's rest (straight up).
        const Engine::Vector3 offset = wheel->ItemsForSpin[k]->transform().localPosition;
        // atan2 counts counter-clockwise from the right; negating it and adding 90 counts
        // clockwise from the top. Item 2 sits to the right, so 0 becomes 90. Item 7 sits at the
        // upper left, so 135 becomes -45, which is normalized to 315.
        const float clockwise =
            Zorel_CardController::NormalizeAngle(-std::atan2(offset.y, offset.x) * 180.0f / 3.14159265f + 90.0f);
        EXPECT_NEAR(clockwise, 45.0f * static_cast<float>(k), 0.01f) << k;
    }
    EXPECT_EQ(result->Imgs[8], "veg");
    EXPECT_EQ(result->Imgs[9], "nonveg");
}

// Objects are looked up by name, so a second object with the same name could be returned in place
// of the one meant. No seller rows are added here, so their repeated names do not come into it.
TEST_F(GameSceneBoardsTest, EveryObjectNameIsUniqueOutsideTheListRows)
{
    BuildTableSide();
    Scenes::BuildGameBoards(root, 1);
    std::map<std::string, int> seen;
    for (Engine::GameObject* object : Engine::AllObjects())
        ++seen[object->name()];
    for (const auto& [name, count] : seen)
        EXPECT_EQ(count, 1) << name;
}

} // namespace
