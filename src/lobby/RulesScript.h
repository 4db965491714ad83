#pragma once
// The rules panel: always opens at the top of the rules text.
// Main thread only.

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/ui/ScrollRect.h"

namespace LobbyScripts {

class RulesScript : public Engine::Component {
public:
    static inline Engine::InstanceSlot<RulesScript> Instance{"RulesScript"};

    // ---- Set by the scene.
    Engine::GameObject* RulesPanel = nullptr;
    // The rules text's scroll position (1 = top).
    Engine::UI::ScrollRect* scrollbar = nullptr;

    void Awake() override;
    void OnDestroy() override;

    // Scrolls to the top of the text and shows the panel.
    void ShowRulesUI();
    void CloseRulesUI();
};

} // namespace LobbyScripts
