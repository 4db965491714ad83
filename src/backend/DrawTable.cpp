#include "backend/DrawTable.h"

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
    return group == kVegResult ? DrawTable::IsVegetable(item) : !DrawTable::IsVegetable(item);
}

} // namespace

DrawTable::DrawTable(uint64_t seed) : generator(seed) {}

int DrawTable::Draw()
{
    std::uniform_int_distribution<int> roll(0, kTotalWeight - 1);
    return OutcomeOfRoll(roll(generator));
}

int DrawTable::OutcomeOfRoll(int roll)
{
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
    const double own = kWeights[static_cast<size_t>(item)] * kMultipliers[static_cast<size_t>(item)];
    const double viaGroup = kWeights[static_cast<size_t>(group)] * kGroupMultiplier;
    return (own + viaGroup) / kTotalWeight;
}

} // namespace Backend
