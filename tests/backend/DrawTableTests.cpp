#include "backend/DrawTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace Backend {
namespace {

TEST(DrawTable, PayoutsFollowTheMultiplierTable)
{
    // carrot, papaya, cabbage, tomato, roll, hotdog, pizza, chicken
    const ItemTotals bets = {100, 10, 0, 50, 1000, 0, 10, 10000};
    const struct {
        int winNo;
        int64_t payout;
    } rows[] = {
        {0, 500},                                // carrot x5
        {1, 50},                                 // papaya x5
        {2, 0},                                  // nothing on cabbage
        {3, 250},                                // tomato x5
        {4, 10000},                              // roll x10
        {5, 0},                                  // nothing on the hot dog
        {6, 250},                                // pizza x25
        {7, 450000},                             // chicken x45
        {8, 2 * (100 + 10 + 0 + 50)},            // veg: every vegetable bet x2
        {9, 2 * (1000 + 0 + 10 + 10000)},        // nonveg: every other bet x2
        {-1, 0},
        {10, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.winNo);
        EXPECT_EQ(DrawTable::Payout(row.winNo, bets), row.payout);
    }
}

TEST(DrawTable, EveryBetReturnsALittleLessThanItsStakeOnAverage)
{
    for (int item = 0; item < kItemCount; ++item) {
        SCOPED_TRACE(item);
        const double expected = DrawTable::ExpectedReturn(item);
        EXPECT_GT(expected, 0.93);
        EXPECT_LT(expected, 0.97);
    }
}

TEST(DrawTable, RollsMapOntoTheWeightsWithoutGaps)
{
    std::vector<int> counts(kOutcomeCount, 0);
    for (int roll = 0; roll < DrawTable::kTotalWeight; ++roll)
        ++counts[static_cast<size_t>(DrawTable::OutcomeOfRoll(roll))];
    for (int outcome = 0; outcome < kOutcomeCount; ++outcome)
        EXPECT_EQ(counts[static_cast<size_t>(outcome)], DrawTable::kWeights[static_cast<size_t>(outcome)]) << outcome;
}

TEST(DrawTable, TheSameSeedDrawsTheSameOutcomes)
{
    DrawTable first(42), second(42), other(43);
    std::vector<int> a, b, c;
    for (int i = 0; i < 50; ++i) {
        a.push_back(first.Draw());
        b.push_back(second.Draw());
        c.push_back(other.Draw());
    }
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    for (int outcome : a) {
        EXPECT_GE(outcome, 0);
        EXPECT_LT(outcome, kOutcomeCount);
    }
}

} // namespace
} // namespace Backend
