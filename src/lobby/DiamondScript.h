#pragma once
// The older diamond panel: one fixed diamond request (AddDiamond under the
// base path) whose answer is only logged. Main thread only.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "lobby/net/DiamondRecords.h"

namespace LobbyScripts {

class DiamondScript : public Engine::Component {
public:
    using AddDiamond = DiamondScript_AddDiamond;
    using AddDaimondResponse = DiamondScript_AddDaimondResponse;
    using Response = DiamondScript_Response;
    using Data = DiamondScript_Data;

    static inline Engine::InstanceSlot<DiamondScript> Instance{"DiamondScript"};

    // ---- Set by the scene.
    Engine::GameObject* SafePanel = nullptr;

    void Awake() override;
    void OnDestroy() override;

    // Show / hide its panel.
    void ShowDiamondUI();
    void CloseDiamondUI();
    // Sends the fixed request for the stored "MobileNum", or the device's id
    // when none is stored.
    void AddDiamonds();
    // Logs the answer text, or "Something went wrong" when no transfer
    // succeeded.
    void OnAddDiamondProcessed(std::string json, bool success);

    // The user id the request carries.
    static std::string RequestUserId();
};

} // namespace LobbyScripts
