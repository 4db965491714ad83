#pragma once
// Shows and hides the heads-up panel. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"

namespace DravenuPlugin {

class HudScript : public Engine::Component {
public:
    static inline Engine::InstanceSlot<HudScript> Instance{"HudScript"};

    // Set by the scene.
    Engine::GameObject* HudPanel = nullptr;

    void Awake() override;
    void OnDestroy() override;

    void HudActivated();
    void HudDeactivated();
};

} // namespace DravenuPlugin
