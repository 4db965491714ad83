#pragma once
// The support panel: its content comes from the scene; it only opens and closes. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"

namespace LobbyScripts {

class SupportScript : public Engine::Component {
public:
    static inline Engine::InstanceSlot<SupportScript> Instance{"SupportScript"};

    // Set by the scene.
    Engine::GameObject* SupportPanel = nullptr;

    void Awake() override;
    void OnDestroy() override;

    void ShowSupportUI();
    void CloseSupportUI();
};

} // namespace LobbyScripts
