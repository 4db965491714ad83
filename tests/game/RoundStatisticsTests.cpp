#include "game/RoundStatistics.h"

#include <vector>

#include <gtest/gtest.h>

namespace Zorel::Gameplay {
namespace {

std::vector<int> Counts(const RoundStatistics::Window& window)
{
    return std::vector<int>(window.counts.begin(), window.counts.end());
}

TEST(RoundStatistics, WindowsCountTheNewestRounds)
{
    RoundStatistics statistics;
    // Rounds 1..120: the win number is the round's last digit.
    for (int64_t round = 1; round <= 120; ++round)
        EXPECT_TRUE(statistics.AddResult(round, static_cast<int>(round % 10)));
    EXPECT_EQ(statistics.Rounds().size(), RoundStatistics::kKeptRounds);
    EXPECT_EQ(statistics.Rounds().front().round, 21);

    const auto last10 = statistics.Over(10);
    EXPECT_EQ(last10.rounds, 10u);
    EXPECT_EQ(Counts(last10), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    const auto last50 = statistics.Over(50);
    EXPECT_EQ(last50.rounds, 50u);
    EXPECT_EQ(Counts(last50), (std::vector<int>{5, 5, 5, 5, 5, 5, 5, 5, 5, 5}));
    EXPECT_EQ(statistics.Over(500).rounds, 100u);

    // Repeats and values the wheel cannot draw change nothing.
    EXPECT_FALSE(statistics.AddResult(120, 0));
    EXPECT_FALSE(statistics.AddResult(121, 10));
    EXPECT_FALSE(statistics.AddResult(121, -1));
    EXPECT_FALSE(statistics.AddResult(0, 3));
    EXPECT_EQ(statistics.Rounds().back().round, 120);
}

TEST(RoundStatistics, StreaksAndRoundsSinceFollowTheNewestResults)
{
    RoundStatistics statistics;
    EXPECT_EQ(statistics.ItemStreak().length, 0);
    // 10: carrot, 11: pizza, 12: tomato, 13: cabbage, 14: cabbage, 15: cabbage
    for (auto [round, winNo] :
         std::vector<std::pair<int64_t, int>>{{10, 0}, {11, 6}, {12, 3}, {13, 2}, {14, 2}, {15, 2}})
        statistics.AddResult(round, winNo);
    EXPECT_EQ(statistics.ItemStreak().winNo, 2);
    EXPECT_EQ(statistics.ItemStreak().length, 3);
    EXPECT_EQ(statistics.SideStreak().winNo, 8);
    EXPECT_EQ(statistics.SideStreak().length, 4);
    const auto since = statistics.RoundsSince();
    EXPECT_EQ(since[2], 0);
    EXPECT_EQ(since[3], 3);
    EXPECT_EQ(since[6], 4);
    EXPECT_EQ(since[0], 5);
    EXPECT_FALSE(since[7]);

    // A round nobody saw breaks the streak: what came up there is unknown.
    statistics.AddResult(17, 2);
    EXPECT_EQ(statistics.ItemStreak().length, 1);
    // The veg result counts for the vegetable side, nonveg for the other.
    statistics.AddResult(18, 8);
    EXPECT_EQ(statistics.SideStreak().winNo, 8);
    EXPECT_EQ(statistics.SideStreak().length, 2);
    statistics.AddResult(19, 9);
    EXPECT_EQ(statistics.SideStreak().winNo, 9);
    EXPECT_EQ(statistics.SideStreak().length, 1);
}

TEST(RoundStatistics, HistoryListsFillOnlyRoundsNotKnownAndOnlyWhenTheyAgree)
{
    RoundStatistics statistics;
    statistics.AddResult(20, 5);
    // The snapshot's history, oldest first, ending with round 20.
    EXPECT_TRUE(statistics.AddHistory(20, {1, 2, 3, 5}));
    ASSERT_EQ(statistics.Rounds().size(), 4u);
    EXPECT_EQ(statistics.Rounds().front().round, 17);
    EXPECT_EQ(statistics.Rounds().front().winNo, 1);
    // The same list again, or a shorter one, adds nothing.
    EXPECT_FALSE(statistics.AddHistory(20, {1, 2, 3, 5}));
    EXPECT_FALSE(statistics.AddHistory(20, {3, 5}));
    // A list that disagrees with a known round is not consecutive: unused.
    EXPECT_FALSE(statistics.AddHistory(21, {9, 9, 2, 3, 5, 4}));
    EXPECT_EQ(statistics.Rounds().size(), 4u);
    // Out-of-range entries are skipped, the rest used.
    EXPECT_TRUE(statistics.AddHistory(22, {3, 5, 12, 4}));
    EXPECT_EQ(statistics.Rounds().size(), 5u);
    EXPECT_EQ(statistics.Rounds().back().round, 22);
}

TEST(RoundStatistics, AResultThatContradictsAKnownRoundStartsAfresh)
{
    RoundStatistics statistics;
    statistics.AddResult(5, 1);
    statistics.AddResult(6, 2);
    // The server's counter started again at 5, with another result.
    EXPECT_TRUE(statistics.AddResult(5, 7));
    ASSERT_EQ(statistics.Rounds().size(), 1u);
    EXPECT_EQ(statistics.Rounds().front().winNo, 7);
}

TEST(RoundStatistics, StoredRoundsComeBackAndDamagedOnesAreDropped)
{
    RoundStatistics statistics;
    for (int64_t round = 1; round <= 12; ++round)
        statistics.AddResult(round, static_cast<int>(round % 10));
    RoundStatistics loaded;
    loaded.Load(statistics.Save());
    EXPECT_EQ(loaded.Save(), statistics.Save());
    EXPECT_EQ(Counts(loaded.Over(10)), Counts(statistics.Over(10)));

    RoundStatistics damaged;
    damaged.Load(
        R"({"rounds":[{"round":3,"winNo":2},{"round":-1,"winNo":2},{"round":2,"winNo":44},{"round":1,"winNo":4}]})");
    ASSERT_EQ(damaged.Rounds().size(), 2u);
    EXPECT_EQ(damaged.Rounds().front().round, 1);
    damaged.Load("not json");
    EXPECT_TRUE(damaged.Rounds().empty());
}

} // namespace
} // namespace Zorel::Gameplay
