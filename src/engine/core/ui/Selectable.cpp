/*
 * Combines the control's own flag and state with its canvas groups, which are asked last and only
 * when the other checks pass.
 */
#include "engine/core/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/core/ui/CanvasGroup.h"

namespace Engine::UI {

bool Selectable::IsInteractable() const
{
    return interactable && isActiveAndEnabled() && !IsBeingDestroyed() && CanvasGroup::AllowsInteraction(*gameObject());
}

} // namespace Engine::UI
