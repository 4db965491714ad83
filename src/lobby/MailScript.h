#pragma once
// The mail panel: its content comes from the scene; it only opens and closes. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"

namespace LobbyScripts {

class MailScript : public Engine::Component {
public:
    static inline Engine::InstanceSlot<MailScript> Instance{"MailScript"};

    // Set by the scene.
    Engine::GameObject* MailPanel = nullptr;

    void Awake() override;
    void OnDestroy() override;

    void ShowMailUI();
    void CloseMailUI();
};

} // namespace LobbyScripts
