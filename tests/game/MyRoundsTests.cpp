/*
 * Checks the per-player store of finished rounds and the short amounts its rows show. Rounds are
 * built by one helper and added in order, then read back per player, newest first. Saving is
 * tested by loading one store's text into another and comparing what both save. The remaining
 * cases cover the limits: fifty rounds per player, bet lists that are not eight long, and damaged
 * text.
 */
#include "game/MyRounds.h"

#include <gtest/gtest.h>

#include "game/MyRoundsRow.h"

namespace Zorel::Gameplay {
namespace {

// Puts the whole stake on the first of the eight spots, so the total equals `onCarrot` and a
// changed stake shows up in `totalBet`.
MyRound Round(const std::string& userId, int64_t round, int64_t onCarrot = 100)
{
    MyRound mine;
    mine.userId = userId;
    mine.gameId = "4";
    mine.round = round;
    mine.bets = {onCarrot, 0, 0, 0, 0, 0, 0, 0};
    mine.totalBet = onCarrot;
    mine.winNo = 0;
    mine.win = static_cast<double>(onCarrot * 5);
    mine.balanceAfter = 1000;
    mine.balanceKnown = true;
    return mine;
}

TEST(MyRounds, EachPlayerKeepsTheNewestFiftyNewestFirst)
{
    MyRounds rounds;
    for (int64_t round = 1; round <= 60; ++round)
        rounds.Add(Round("me", round));
    rounds.Add(Round("other", 7));
    const auto mine = rounds.Of("me");
    ASSERT_EQ(mine.size(), MyRounds::kKeptPerPlayer);
    EXPECT_EQ(mine.front().round, 60);
    EXPECT_EQ(mine.back().round, 11);
    ASSERT_EQ(rounds.Of("other").size(), 1u);
    EXPECT_TRUE(rounds.Of("nobody").empty());

    // The same round again replaces its entry (a result seen twice).
    rounds.Add(Round("me", 60, 300));
    EXPECT_EQ(rounds.Of("me").size(), MyRounds::kKeptPerPlayer);
    EXPECT_EQ(rounds.Of("me").front().totalBet, 300);
}

TEST(MyRounds, StoredRoundsComeBackWithinTheirBounds)
{
    MyRounds rounds;
    for (int64_t round = 1; round <= 5; ++round)
        rounds.Add(Round("me", round));
    // The round itself is still listed; it is its three-item bet list that comes back empty.
    MyRound odd = Round("me", 6);
    odd.bets = {1, 2, 3};
    rounds.Add(odd);
    EXPECT_TRUE(rounds.Of("me").front().bets.empty()) << "a layout that is not eight items is not kept";

    MyRounds loaded;
    loaded.Load(rounds.Save());
    EXPECT_EQ(loaded.Save(), rounds.Save());
    // Text cut off in the middle leaves the store empty: the rounds loaded just before do not
    // survive the failed load.
    loaded.Load("{\"rounds\":[1,2");
    EXPECT_TRUE(loaded.Of("me").empty());
}

TEST(MyRounds, TotalsCountOnlyEightItemLayouts)
{
    EXPECT_EQ(MyRounds::Total({100, 0, 0, 50, 0, 0, 0, 10}), 160);
    // A negative amount adds nothing and is not subtracted, so the total stays 100 and does not
    // drop to 95.
    EXPECT_EQ(MyRounds::Total({100, 0, -5, 0, 0, 0, 0, 0}), 100);
    EXPECT_EQ(MyRounds::Total({100}), 0);
}

TEST(MyRoundsRow, AmountsFitTheirSlot)
{
    // Amounts are cut, not rounded, to one decimal, so 1999 shows as 1.9K and no row claims more
    // coins than there are. A zero decimal is dropped: 10000 is 10K.
    const struct {
        double coins;
        const char* shown;
    } rows[] = {{0, "0"},       {10, "10"},     {999, "999"},     {1000, "1K"},     {1500, "1.5K"},
                {1999, "1.9K"}, {10000, "10K"}, {250000, "250K"}, {1200000, "1.2M"}};
    for (const auto& row : rows)
        EXPECT_EQ(MyRoundsRow::ShortAmount(row.coins), row.shown) << row.coins;
}

} // namespace
} // namespace Zorel::Gameplay
