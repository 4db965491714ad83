#pragma once
// Holds the five chip templates and makes chip objects from them. The food
// table's round flow places no chip graphics (a bet shows as the item's
// amount label), so the only live behaviour is the drawing-order reset at
// time-up.

#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "net/socket/GameEnums.h"

namespace Zorel::Gameplay {

class Zorel_ChipSpawner : public Engine::Component {
public:
    static inline Engine::InstanceSlot<Zorel_ChipSpawner> Instance{"Zorel_ChipSpawner"};
    static constexpr int firstOrderInLayer = 10;

    // ---- Set by the scene.
    // The chip templates in value order: 10, 50, 100, 1000, 10000.
    std::vector<Engine::GameObject*> chips;
    // Where a chip can be created, by index.
    std::vector<Engine::GameObject*> spawnPostions;

    // Filled when the scene starts: each chip value to its template.
    std::map<Shared::Chip, Engine::GameObject*> chipContainer;
    // Drawing-order counter of created chips.
    int chipOrderInLayer = firstOrderInLayer;

    void Awake() override;
    void OnDestroy() override;
    // Fills chipContainer and subscribes the layer reset to time-up.
    void Start() override;

    // A visible copy of the template of `chipType` under `parent`, placed at
    // spawn position `positinIndex`; null (with a log line) when either is
    // not in the scene.
    Engine::GameObject* Spawn(int positinIndex, Shared::Chip chipType, Engine::GameObject* parent);
    // Sets chipOrderInLayer back to its first value.
    void ResetOrderInLayer();
};

} // namespace Zorel::Gameplay
