/*
 * Stores the new state before notifying, so a handler reading isOn sees it; an unchanged value
 * stays silent.
 */
#include "engine/core/ui/Toggle.h"

namespace Engine::UI {

void Toggle::SetIsOn(bool value)
{
    if (on == value)
        return;
    on = value;
    onValueChanged.Invoke(on);
}

void Toggle::Press()
{
    if (IsInteractable())
        SetIsOn(!on);
}

} // namespace Engine::UI
