/*
 * Turns a seed and a round number into an outcome and works out what bets pay on it. AttemptValue
 * hashes, AcceptedRoll filters, RollOf repeats the two until a value passes, and OutcomeOfRoll
 * maps the roll to a win number. Nothing is stored between calls, so equal arguments give equal
 * results.
 */
#include "backend/DrawTable.h"

#include <string>

#include "backend/Sha256.h"

namespace Backend {

namespace {

constexpr int SumOfWeights()
{
    int sum = 0;
    for (int weight : DrawTable::kWeights)
        sum += weight;
    return sum;
}

static_assert(SumOfWeights() == DrawTable::kTotalWeight, "the draw weights must add up to the total");

bool InGroup(int item, int group)
{
    // Any item outside 0..3 counts as the other group, so callers must pass 0..7.
    return group == kVegResult ? DrawTable::IsVegetable(item) : !DrawTable::IsVegetable(item);
}

} // namespace

uint32_t DrawTable::AttemptValue(std::string_view seed, int64_t round, int attempt)
{
    std::string message(seed);
    message += ':';
    message += std::to_string(round);
    message += ':';
    message += std::to_string(attempt);
    const auto digest = Sha256::Digest(message);
    return (uint32_t{digest[0]} << 24) | (uint32_t{digest[1]} << 16) | (uint32_t{digest[2]} << 8) | digest[3];
}

std::optional<int> DrawTable::AcceptedRoll(uint32_t value)
{
    // The limit is 4294967000, so just the top 296 of the 32-bit values are rejected.
    if (value >= kRollLimit)
        return std::nullopt;
    return static_cast<int>(value % kTotalWeight);
}

int DrawTable::RollOf(std::string_view seed, int64_t round)
{
    uint32_t value = 0;
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        value = AttemptValue(seed, round, attempt);
        if (auto roll = AcceptedRoll(value))
            return *roll;
    }
    return static_cast<int>(value % kTotalWeight);
}

int DrawTable::OutcomeOfRoll(int roll)
{
    // `upper` is the running sum of the weights: the four vegetables cover rolls 0..743, so roll
    // 744 is the first to give outcome 4, and 947..999 give outcome 9.
    int upper = 0;
    for (int outcome = 0; outcome < kOutcomeCount; ++outcome) {
        upper += kWeights[static_cast<size_t>(outcome)];
        if (roll < upper)
            return outcome;
    }
    return kOutcomeCount - 1;
}

int64_t DrawTable::Payout(int winNo, const ItemTotals& bets)
{
    if (winNo >= 0 && winNo < kItemCount)
        return bets[static_cast<size_t>(winNo)] * kMultipliers[static_cast<size_t>(winNo)];
    if (winNo != kVegResult && winNo != kNonVegResult)
        return 0;
    // With 10 coins on item 0 and 20 on item 6, result 8 pays 20 and result 9 pays 40.
    int64_t total = 0;
    for (int item = 0; item < kItemCount; ++item) {
        if (InGroup(item, winNo))
            total += bets[static_cast<size_t>(item)] * kGroupMultiplier;
    }
    return total;
}

double DrawTable::ExpectedReturn(int item)
{
    if (item < 0 || item >= kItemCount)
        return 0;
    const int group = IsVegetable(item) ? kVegResult : kNonVegResult;
    // An item pays through its own result and its group's: for item 0, (186 * 5 + 10 * 2) / 1000 =
    // 0.95.
    const double own = kWeights[static_cast<size_t>(item)] * kMultipliers[static_cast<size_t>(item)];
    const double viaGroup = kWeights[static_cast<size_t>(group)] * kGroupMultiplier;
    return (own + viaGroup) / kTotalWeight;
}

} // namespace Backend
