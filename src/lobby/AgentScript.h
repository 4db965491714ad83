#pragma once
// The agent panel (held in `SafePanel`): its content comes from the scene; it only opens and closes. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"

namespace LobbyScripts {

class AgentScript : public Engine::Component {
public:
    static inline Engine::InstanceSlot<AgentScript> Instance{"AgentScript"};

    // Set by the scene.
    Engine::GameObject* SafePanel = nullptr;

    void Awake() override;
    void OnDestroy() override;

    void ShowDiamondUI();
    void CloseAgentUI();
};

} // namespace LobbyScripts
