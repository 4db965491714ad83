#pragma once
// The notice panel: its content comes from the scene; it only opens and closes. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"

namespace LobbyScripts {

class NoticeScript : public Engine::Component {
public:
    static inline Engine::InstanceSlot<NoticeScript> Instance{"NoticeScript"};

    // Set by the scene.
    Engine::GameObject* NoticePanel = nullptr;

    void Awake() override;
    void OnDestroy() override;

    void ShowNoticeUI();
    void CloseNoticeUI();
};

} // namespace LobbyScripts
