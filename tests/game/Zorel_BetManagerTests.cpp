/*
 * Checks how presses on the betting table become booked chips, and how chips are copied onto the
 * table. The fixture opens the whole game screen and starts a round, so a press runs from the spot
 * through the bet manager to the table's totals and balance. The balance starts at 1000, and a
 * press that books nothing must leave it there.
 */
#include "game/Zorel_BetManager.h"

#include <gtest/gtest.h>

#include "GameScreenTestKit.h"
#include "game/BettingSpot.h"
#include "game/Zorel_ChipSpawner.h"

namespace {

using Shared::Chip;
using Zorel::Gameplay::Zorel_BetManager;
using Zorel::Utility::Spots;

class Zorel_BetManagerTest : public GameScreenTest::Screen {
protected:
    void SetUp() override
    {
        Screen::SetUp();
        Open();
        StartRound();
    }
    Zorel_BetManager& Manager() const { return Zorel_BetManager::Instance.Require(); }
};

// The first press books the starting chip of 10 and the second a chip of 100, so the table holds
// 110 while the record holds only 100. The record has eight entries although one item was pressed.
TEST_F(Zorel_BetManagerTest, ThePerItemRecordKeepsTheLastChipWhileTheTableAddsThemUp)
{
    Press("carrot");
    Press("BetValueSelect/100");
    Press("carrot");
    EXPECT_EQ(Manager().betHolder.at(Spots::carrot), 100);
    EXPECT_EQ(Table().CarrotBets, 110);
    EXPECT_EQ(Manager().betHolder.size(), 8u);
}

TEST_F(Zorel_BetManagerTest, APressBetweenTheSpotsBooksNothing)
{
    // Between the second and third column, between the two rows.
    runtime->QueuePressAt({280.0f, 655.0f});
    Frames(1);
    int total = 0;
    for (int spot = 0; spot < 8; ++spot)
        total += Table().ItemTotal(spot);
    EXPECT_EQ(total, 0);
    EXPECT_DOUBLE_EQ(Table().balance, 1000);
}

TEST_F(Zorel_BetManagerTest, ASpotThatNamesAGroupResultIsRefusedWithALogLine)
{
    // Items are numbered 0 to 7. veg is 8, the first number past them, so no stake may be taken or
    // marked as placed.
    Need<BettingSpot>("carrot").spotType = Spots::veg;
    Press("carrot");
    EXPECT_TRUE(log.Contains("Zorel_BetManager: no bet item 8"));
    EXPECT_DOUBLE_EQ(Table().balance, 1000);
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey("isBetPlaced"));
}

TEST(Zorel_BetManager, EachChipIsWorthItsValueAndAnythingElseNothing)
{
    // 20 is no value of the enum, so it has no worth.
    const std::pair<Chip, int> cases[] = {{Chip::Chip10, 10},     {Chip::Chip50, 50},       {Chip::Chip100, 100},
                                          {Chip::Chip1000, 1000}, {Chip::Chip10000, 10000}, {static_cast<Chip>(20), 0}};
    for (const auto& [chip, coins] : cases)
        EXPECT_EQ(Zorel_BetManager::GetBetAmount(chip), coins) << static_cast<int>(chip);
}

TEST_F(Zorel_BetManagerTest, TheSpawnerCopiesATemplateOntoAKnownPlaceOnly)
{
    auto& spawner = Zorel::Gameplay::Zorel_ChipSpawner::Instance.Require();
    Engine::GameObject* parent = Object("table");
    Engine::GameObject* chip = spawner.Spawn(3, Chip::Chip1000, parent);
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(chip->activeInHierarchy());
    EXPECT_EQ(chip->parent(), parent);
    EXPECT_EQ(chip->transform().position(), Object("spawnPostions/3")->transform().position());

    for (int index : {-1, 8, 1000})
        EXPECT_EQ(spawner.Spawn(index, Chip::Chip10, parent), nullptr) << index;
    // A valid place with an unknown chip also gives null, but adds nothing to the three log lines
    // from the loop above.
    EXPECT_EQ(spawner.Spawn(0, static_cast<Chip>(20), parent), nullptr);
    EXPECT_EQ(log.Count("Zorel_ChipSpawner: no spawn position"), 3u);
}

} // namespace
