#pragma once
// The my-rounds panel: the player's last 50 rounds on this device, newest
// first, in a scrolling list (MyRoundsRow). It reads Zorel_RoundRecorder
// and follows it while open. Main thread only.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/ui/Forward.h"
#include "game/MyRounds.h"

namespace Zorel::Gameplay {

class Zorel_MyRoundsPanel : public Engine::Component {
public:
    static inline Engine::InstanceSlot<Zorel_MyRoundsPanel> Instance{"Zorel_MyRoundsPanel"};

    // ---- Set by the scene.
    Engine::GameObject* MyRoundsPanel = nullptr;
    Engine::UI::ListView* myRoundsList = nullptr;
    Engine::UI::ScrollRect* myRoundsScroll = nullptr;
    // Shown while the player has no rounds yet.
    Engine::GameObject* myRoundsEmpty = nullptr;
    Engine::UI::Text* myRoundsCount = nullptr;

    void Awake() override;
    void OnDestroy() override;
    void Start() override;

    // ---- Buttons.
    // Shows the panel scrolled to the newest round.
    void OpenMyRounds();
    void CloseMyRounds();

    // The rows shown, newest first (read by the rows).
    const std::vector<MyRound>& Rows() const { return rows; }

private:
    void OnRecorded();
    void Render();

    std::vector<MyRound> rows;
};

} // namespace Zorel::Gameplay
