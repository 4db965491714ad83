#pragma once
// The exit confirmation of the game screen: a popup asking whether to leave,
// with a yes and a no button. While it is open the table takes no presses.

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"

namespace Zorel::UI {

class AndroidExit : public Engine::Component {
public:
    static inline Engine::InstanceSlot<AndroidExit> instance{"AndroidExit"};

    // The popup with its yes and no buttons (set by the scene).
    Engine::GameObject* exitPopup = nullptr;
    // True while the popup is open.
    bool isExit = false;
    // Whether the back key opens the popup by itself. A screen that decides
    // what back does (close the topmost panel first) clears it.
    bool backKeyOpens = true;

    void Awake() override;
    void OnDestroy() override;
    // Opens the popup in the frame the back key goes down (when backKeyOpens).
    void Update() override;

    // Shows the popup and sets isExit.
    void onExitpopup();
    // The yes button: back to the lobby when the lobby opened the game,
    // else quits the application.
    void onExityes();
    // The no button: hides the popup and clears isExit.
    void onNoExit();
};

} // namespace Zorel::UI
