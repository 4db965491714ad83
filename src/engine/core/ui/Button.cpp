/*
 * Raises the click event, checking interactability itself so direct calls obey it too.
 */
#include "engine/core/ui/Button.h"

namespace Engine::UI {

void Button::Press()
{
    if (IsInteractable())
        onClick.Invoke();
}

} // namespace Engine::UI
