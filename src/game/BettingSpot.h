#pragma once
// One bet spot of the table: the item it stands for. The spot's object also
// carries a rectangular touch area (BoxCollider2D); switching the spot on or
// off enables or disables that area, and a disabled area can be neither
// pressed nor hit, which is what opens and closes betting.

#include <vector>

#include "engine/core/Component.h"
#include "net/socket/GameEnums.h"

class BettingSpot : public Engine::Cloneable<BettingSpot> {
public:
    // The item, 0..7 (carrot ... chicken); never a group result.
    Zorel::Utility::Spots spotType = Zorel::Utility::Spots::carrot;

    // Enables (`on`) or disables the touch area of every spot object in
    // `spots`; null entries and objects without an area are skipped.
    static void SwitchSpots(const std::vector<Engine::GameObject*>& spots, bool on);
    // The same for one object.
    static void SwitchSpot(Engine::GameObject* spot, bool on);
};
