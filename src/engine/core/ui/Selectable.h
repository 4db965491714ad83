#pragma once
// Base of the controls a press can operate (Button, Toggle, InputField).

#include "engine/core/Component.h"

namespace Engine::UI {

class Selectable : public Component {
public:
    bool interactable = true;

    // Interactable, enabled, active, and not under a CanvasGroup that is
    // not interactable.
    bool IsInteractable() const;
    // What a press on the control does (the press path calls it only when
    // IsInteractable()). Exceptions leave it; the press path logs them.
    virtual void Press() {}
};

} // namespace Engine::UI
