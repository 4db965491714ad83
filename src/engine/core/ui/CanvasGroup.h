#pragma once
// Group settings for an object and its subtree: opacity, whether its
// controls take presses, whether it takes presses at all.

#include "engine/core/Component.h"

namespace Engine::UI {

class CanvasGroup : public Cloneable<CanvasGroup> {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;

    // Product of the enabled groups' alpha on `object` and its ancestors.
    static float EffectiveAlpha(const GameObject& object);
    // False when an enabled group on `object` or an ancestor is not
    // interactable.
    static bool AllowsInteraction(const GameObject& object);
    // False when an enabled group on `object` or an ancestor does not block
    // raycasts (presses pass through it).
    static bool TakesPresses(const GameObject& object);
};

} // namespace Engine::UI
