#pragma once
// The help overlay of the game screen: the keys and what each one does
// (Hotkeys.h). Main thread only.

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"

namespace Zorel::Gameplay {

class Zorel_HelpPanel : public Engine::Component {
public:
    static inline Engine::InstanceSlot<Zorel_HelpPanel> Instance{"Zorel_HelpPanel"};

    // Set by the scene.
    Engine::GameObject* HelpPanel = nullptr;

    void Awake() override;
    void OnDestroy() override;

    void OpenHelp();
    void CloseHelp();
};

} // namespace Zorel::Gameplay
