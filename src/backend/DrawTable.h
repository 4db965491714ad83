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
//
// The draw is a pure function of a round's secret seed and its number, so a
// player who is shown the seed after the round can recompute it (README.md,
// "Verifiable draws"): attempt k = 0, 1, 2, ... takes the first four bytes
// of SHA-256("<seed>:<round>:<k>") as a big-endian 32-bit number v; the
// first v below kRollLimit gives the roll v mod kTotalWeight, which falls on
// an outcome through the cumulative weights. kRollLimit is the largest
// multiple of the total weight that fits in 32 bits, so every roll is
// equally likely (a plain modulo would favour the low rolls).

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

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

    // Attempt values at or above this are rejected: 1000 x 4294967.
    static constexpr uint32_t kRollLimit = static_cast<uint32_t>((uint64_t{1} << 32) / kTotalWeight * kTotalWeight);
    // Never reached in practice (each attempt is rejected with a chance of
    // 7e-8); it keeps the loop bounded. The last attempt is then used as is.
    static constexpr int kMaxAttempts = 64;

    // The 32-bit value of attempt `attempt` for `seed` in `round`.
    static uint32_t AttemptValue(std::string_view seed, int64_t round, int attempt);
    // The roll an attempt value gives, or none when it must be rejected.
    static std::optional<int> AcceptedRoll(uint32_t value);
    // The roll in [0, kTotalWeight) that `seed` gives `round`.
    static int RollOf(std::string_view seed, int64_t round);
    // The outcome, 0..9, that `seed` draws for `round`.
    static int DrawOf(std::string_view seed, int64_t round) { return OutcomeOfRoll(RollOf(seed, round)); }

    // The outcome that a roll in [0, kTotalWeight) falls on.
    static int OutcomeOfRoll(int roll);
    // What `bets` return when `winNo` is drawn; 0 for a win number outside
    // 0..9. Totals must be non-negative and below 2^31.
    static int64_t Payout(int winNo, const ItemTotals& bets);
    // Expected coins returned per coin bet on `item` (0..7).
    static double ExpectedReturn(int item);
    static bool IsVegetable(int item) { return item >= 0 && item < 4; }
};

} // namespace Backend
