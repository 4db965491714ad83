#pragma once
// The shared table asset of chip placements: where a chip of which value
// lands on which of the three spots of the shared three-spot tables. The
// food table does not read it; the other tables of the shared library do.

#include <vector>

#include "engine/core/Vector.h"
#include "net/socket/GameEnums.h"

namespace Shared {

// One chip placement. The name is the asset's own.
struct ChipDate {
    Engine::Vector3 target;
    Chip chip = Chip::Chip10;
    Spot spot = Spot::left;
    int spawnNo = 0;
};

class BetSpots {
public:
    std::vector<ChipDate> chipDetails;

    // Appends `data` at the end of chipDetails.
    void AddData(const ChipDate& data);
    // Every placement in the order added; valid until the next AddData.
    const std::vector<ChipDate>& GetData() const;
};

} // namespace Shared
