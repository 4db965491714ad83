/*
 * Resolves group settings by walking from an object up through its parents at each call. Alpha
 * multiplies over the whole chain, while the two flag queries stop at the first enabled group that
 * answers false. With no enabled group on the way the results are 1 and true.
 */
#include "engine/core/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"

namespace Engine::UI {

namespace {

// Calls `visit` for every enabled group on `object` and its ancestors,
// nearest first; stops when `visit` answers false.
template <class F>
void ForEachGroup(const GameObject& object, F visit)
{
    for (const GameObject* o = &object; o; o = o->parent()) {
        for (size_t i = 0; i < o->componentCount(); ++i) {
            auto* group = dynamic_cast<const CanvasGroup*>(o->GetComponentAt(i));
            if (group && group->enabled() && !visit(*group))
                return;
        }
    }
}

} // namespace

float CanvasGroup::EffectiveAlpha(const GameObject& object)
{
    float alpha = 1.0f;
    ForEachGroup(object, [&](const CanvasGroup& g) {
        // Enabled groups at 0.5 and 0.4 along the chain give 0.2.
        alpha *= g.alpha;
        return true;
    });
    return alpha;
}

bool CanvasGroup::AllowsInteraction(const GameObject& object)
{
    bool allowed = true;
    ForEachGroup(object, [&](const CanvasGroup& g) {
        allowed = g.interactable;
        // Returning the flag ends the walk at the first false, so a true further up cannot
        // overwrite it.
        return allowed;
    });
    return allowed;
}

bool CanvasGroup::TakesPresses(const GameObject& object)
{
    bool takes = true;
    ForEachGroup(object, [&](const CanvasGroup& g) {
        takes = g.blocksRaycasts;
        return takes;
    });
    return takes;
}

} // namespace Engine::UI
