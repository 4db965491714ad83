#pragma once
// Passes a chip taken on a spot on to the betting table, and remembers the
// value of the last chip placed on each item in the current countdown.

#include <map>

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "net/socket/GameEnums.h"

namespace Zorel::Gameplay {

class Zorel_BetManager : public Engine::Component {
public:
    static inline Engine::InstanceSlot<Zorel_BetManager> Instance{"Zorel_BetManager"};

    // The value of the last chip placed on each of the eight items.
    std::map<Zorel::Utility::Spots, int> betHolder;

    void Awake() override;
    void OnDestroy() override;
    // Adds the eight entries with 0 and subscribes to the timer.
    void Start() override;

    // Records the chip on `betType` (replacing the entry) and has the betting
    // table book its selected chip there. Items outside 0..7 are refused.
    void AddBets(Zorel::Utility::Spots betType, Shared::Chip chipType);
    // The chip's worth in coins; 0 for a value that is no chip.
    static int GetBetAmount(Shared::Chip chipType);
    // Sets the eight entries to 0 (at every countdown start).
    void ClearBet();
    // Nothing to do at time-up: the table sends its bets itself.
    void PostBets();
};

} // namespace Zorel::Gameplay
