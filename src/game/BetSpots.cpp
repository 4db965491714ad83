/*
 * Appends chip placements to a public vector and returns that same vector by reference, without
 * copying.
 */
#include "game/BetSpots.h"

namespace Shared {

void BetSpots::AddData(const ChipDate& data) { chipDetails.push_back(data); }

const std::vector<ChipDate>& BetSpots::GetData() const { return chipDetails; }

} // namespace Shared
