#pragma once
// The table's touch handler: a press that starts on the table is turned into
// a world point, hit-tested against the spots' touch areas, and a hit raises
// the wheel-ring controller's OnUserInput. Presses are ignored while the
// exit confirmation is open. Main thread only.

#include "engine/core/Camera.h"
#include "engine/core/Component.h"

namespace Zorel::Gameplay {
class Zorel_CardController;
}

class Zorel_InputHandler : public Engine::Component {
public:
    // ---- Set by the scene.
    Zorel::Gameplay::Zorel_CardController* cardController = nullptr;
    // The scene camera; the main camera when unset.
    Engine::Camera* camera = nullptr;

    // A press started on the table's area.
    void OnPointerDown() override;
    // Hit test at the press point; a hit raises cardController.OnUserInput.
    void ProjectRay();
};
