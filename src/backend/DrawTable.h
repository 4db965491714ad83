#pragma once
// The wheel: which outcome a round draws and what each bet pays.
//
// Outcomes are the win numbers of the wire: the eight items carrot 0,
// papaya 1, Cabbage 2, tomato 3 (the vegetables), roll 4, hotdog 5, pizza 6,
// chicken 7, and the two group results veg 8 and nonveg 9. Bets go on the
// eight items only. An item result pays the coins on that item times its
// multiplier; a group result pays every bet of its group times the group
// multiplier. A payout includes the stake, which was taken when the bet was
// placed. The weights keep every bet's expected return a little below one
// coin per coin (see README.md for the table).

#include <array>
#include <cstdint>
#include <random>

namespace Backend {

inline constexpr int kItemCount = 8;
inline constexpr int kOutcomeCount = 10;
inline constexpr int kVegResult = 8;
inline constexpr int kNonVegResult = 9;

// Coins on each item, indexed by win number 0..7.
using ItemTotals = std::array<int64_t, kItemCount>;

class DrawTable {
public:
    // Weights out of kTotalWeight, indexed by win number 0..9.
    static constexpr std::array<int, kOutcomeCount> kWeights = {186, 186, 186, 186, 84, 56, 34, 19, 10, 53};
    static constexpr int kTotalWeight = 1000;
    // Payout per coin on the drawn item, indexed by item 0..7.
    static constexpr std::array<int, kItemCount> kMultipliers = {5, 5, 5, 5, 10, 15, 25, 45};
    // Payout per coin on every item of the drawn group.
    static constexpr int kGroupMultiplier = 2;

    // A generator seeded with `seed`: the same seed draws the same outcomes.
    explicit DrawTable(uint64_t seed);

    // The next outcome, 0..9. Not thread-safe: one table per room.
    int Draw();

    // The outcome that a roll in [0, kTotalWeight) falls on.
    static int OutcomeOfRoll(int roll);
    // What `bets` return when `winNo` is drawn; 0 for a win number outside
    // 0..9. Totals must be non-negative and below 2^31.
    static int64_t Payout(int winNo, const ItemTotals& bets);
    // Expected coins returned per coin bet on `item` (0..7).
    static double ExpectedReturn(int item);
    static bool IsVegetable(int item) { return item >= 0 && item < 4; }

private:
    std::mt19937_64 generator;
};

} // namespace Backend
