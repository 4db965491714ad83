/*
 * Switches bet areas on or off by walking a list of objects and setting the enabled state of each
 * one's collider, if it has one.
 */
#include "game/BettingSpot.h"

#include "engine/core/BoxCollider2D.h"

void BettingSpot::SwitchSpots(const std::vector<Engine::GameObject*>& spots, bool on)
{
    for (Engine::GameObject* spot : spots)
        SwitchSpot(spot, on);
}

void BettingSpot::SwitchSpot(Engine::GameObject* spot, bool on)
{
    if (spot == nullptr)
        return;
    if (auto* area = spot->GetComponent<Engine::BoxCollider2D>())
        area->SetEnabled(on);
}
