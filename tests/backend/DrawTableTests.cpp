#include "backend/DrawTable.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backend/RoundSeeds.h"
#include "backend/Sha256.h"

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
        {0, 500},                         // carrot x5
        {1, 50},                          // papaya x5
        {2, 0},                           // nothing on cabbage
        {3, 250},                         // tomato x5
        {4, 10000},                       // roll x10
        {5, 0},                           // nothing on the hot dog
        {6, 250},                         // pizza x25
        {7, 450000},                      // chicken x45
        {8, 2 * (100 + 10 + 0 + 50)},     // veg: every vegetable bet x2
        {9, 2 * (1000 + 0 + 10 + 10000)}, // nonveg: every other bet x2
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

// The example of README.md, worked out with sha256sum and shell arithmetic.
TEST(DrawTable, TheDrawFollowsTheDocumentedExample)
{
    const std::string seed = "0ed14e487c868be36fdb203fffce673f0e1327b5ac970cd79c64fc6306c83659";
    EXPECT_EQ(Sha256::Hex(seed), "fc46584c2b5268fc5300de27c89956e1762b7682a7c05a76e04493f2e292d1dc");
    const struct {
        int64_t round;
        uint32_t value;
        int roll;
        int outcome;
    } rows[] = {
        {12, 0xbd5c04b4, 340, 1}, {13, 0xdea7b94a, 898, 6}, {14, 0xf1885398, 352, 1},
        {15, 0x9e50c7cd, 157, 0}, {16, 0x8aa8ddd2, 642, 3}, {17, 0xe89022c5, 197, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.round);
        EXPECT_EQ(DrawTable::AttemptValue(seed, row.round, 0), row.value);
        EXPECT_EQ(DrawTable::RollOf(seed, row.round), row.roll);
        EXPECT_EQ(DrawTable::DrawOf(seed, row.round), row.outcome);
    }
}

// Every roll must have the same number of accepted 32-bit values; the few
// values above the last whole multiple of the total weight are drawn again.
TEST(DrawTable, AttemptValuesPastTheLastWholeMultipleAreRejected)
{
    static_assert(DrawTable::kRollLimit % DrawTable::kTotalWeight == 0);
    static_assert((uint64_t{1} << 32) - DrawTable::kRollLimit < DrawTable::kTotalWeight);
    EXPECT_EQ(DrawTable::kRollLimit, 4294967000u);
    EXPECT_EQ(DrawTable::AcceptedRoll(0), 0);
    EXPECT_EQ(DrawTable::AcceptedRoll(1999), 999);
    EXPECT_EQ(DrawTable::AcceptedRoll(4294966999u), 999);
    EXPECT_EQ(DrawTable::AcceptedRoll(4294967000u), std::nullopt);
    EXPECT_EQ(DrawTable::AcceptedRoll(0xFFFFFFFFu), std::nullopt);
}

// Over many seeds the outcomes follow the weights and the rolls are flat.
// The seeds are fixed, so the test is deterministic; the bounds are the
// chi-square values a fair draw exceeds once in a thousand runs.
TEST(DrawTable, DrawsOverManySeedsFollowTheWeightsWithoutBias)
{
    constexpr int kDraws = 100000;
    const RoundSeeds seeds(20240611, "4");
    std::vector<double> outcomes(kOutcomeCount, 0);
    std::vector<double> rolls(DrawTable::kTotalWeight, 0);
    for (int round = 1; round <= kDraws; ++round) {
        const int roll = DrawTable::RollOf(seeds.For(round).seed, round);
        ASSERT_GE(roll, 0);
        ASSERT_LT(roll, DrawTable::kTotalWeight);
        ++rolls[static_cast<size_t>(roll)];
        ++outcomes[static_cast<size_t>(DrawTable::OutcomeOfRoll(roll))];
    }
    double chiOutcomes = 0;
    for (size_t outcome = 0; outcome < outcomes.size(); ++outcome) {
        const double expected = kDraws * DrawTable::kWeights[outcome] / double(DrawTable::kTotalWeight);
        chiOutcomes += (outcomes[outcome] - expected) * (outcomes[outcome] - expected) / expected;
    }
    EXPECT_LT(chiOutcomes, 27.88); // 9 degrees of freedom
    double chiRolls = 0;
    const double perRoll = kDraws / double(DrawTable::kTotalWeight);
    for (double count : rolls)
        chiRolls += (count - perRoll) * (count - perRoll) / perRoll;
    EXPECT_LT(chiRolls, 1143.0); // 999 degrees of freedom
    // The low rolls are not favoured (what a plain modulo of a short range does).
    double lowHalf = 0;
    for (size_t roll = 0; roll < rolls.size() / 2; ++roll)
        lowHalf += rolls[roll];
    EXPECT_NEAR(lowHalf / kDraws, 0.5, 0.006);
}

} // namespace
} // namespace Backend
