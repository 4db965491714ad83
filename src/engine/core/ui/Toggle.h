#pragma once
// An on/off switch; a press flips it.

#include "engine/core/Notification.h"
#include "engine/core/ui/Selectable.h"

namespace Engine::UI {

class Toggle : public Cloneable<Toggle, Selectable> {
public:
    Action<bool> onValueChanged;

    bool isOn() const { return on; }
    // Sets the state; raises onValueChanged when it changed.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value) { on = value; }
    // Flips the state when IsInteractable().
    void Press() override;

private:
    bool on = true;
};

} // namespace Engine::UI
