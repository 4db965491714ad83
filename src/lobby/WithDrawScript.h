#pragma once
// Opens and closes the withdrawal panel; WithdrawPanelScript does the work.
// Main thread only.

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"

namespace LobbyScripts {

class WithDrawScript : public Engine::Component {
public:
    static inline Engine::InstanceSlot<WithDrawScript> Instance{"WithDrawScript"};

    // ---- Set by the scene.
    Engine::GameObject* WithDrawPanel = nullptr;

    void Awake() override;
    void OnDestroy() override;

    // Show / hide the withdrawal panel.
    void ShowWithDrawUI();
    void CloseWithDrawUI();
};

} // namespace LobbyScripts
