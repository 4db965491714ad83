// The press path of step 2: the topmost control under the point is
// operated; otherwise the topmost touch area that takes presses hears it.
// Hierarchy order is drawing order, so "topmost" is the last match.

#include <vector>

#include "engine/core/BoxCollider2D.h"
#include "engine/core/detail/RuntimeState.h"
#include "engine/core/ui/CanvasGroup.h"
#include "engine/core/ui/Selectable.h"

namespace Engine::detail {

namespace {

bool Pressable(const GameObject& object)
{
    return object.activeInHierarchy() && !object.IsMarkedForDestroy() && UI::CanvasGroup::TakesPresses(object);
}

// An object with touch areas is hit through them (an area switched off
// takes nothing); one without is hit on its rect.
bool HitsObject(const GameObject& object, Vector2 world)
{
    bool hasArea = false;
    for (size_t i = 0; i < object.componentCount(); ++i) {
        auto* area = dynamic_cast<const BoxCollider2D*>(object.GetComponentAt(i));
        if (!area)
            continue;
        hasArea = true;
        if (area->OverlapPoint(world))
            return true;
    }
    return !hasArea && object.transform().ContainsWorldPoint(world);
}

UI::Selectable* TopmostControl(const std::vector<GameObject*>& objects, Vector2 world)
{
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        GameObject& object = **it;
        if (!Pressable(object) || !object.transform().ContainsWorldPoint(world))
            continue;
        for (size_t i = 0; i < object.componentCount(); ++i) {
            auto* control = dynamic_cast<UI::Selectable*>(object.GetComponentAt(i));
            if (control && control->IsInteractable() && !control->IsBeingDestroyed())
                return control;
        }
    }
    return nullptr;
}

// Gives the press to every live component of `object`; true when one of
// them took it (overrides OnPointerDown).
bool OfferPress(RuntimeState& st, GameObject& object)
{
    bool taken = false;
    for (size_t i = 0; i < object.componentCount(); ++i) {
        Component* c = object.GetComponentAt(i);
        if (!c || !c->isActiveAndEnabled() || c->IsBeingDestroyed() || !RuntimeAccess::Awoken(*c))
            continue;
        st.pressFellThrough = false;
        RuntimeAccess::Call(*c, "OnPointerDown", [c] { c->OnPointerDown(); });
        taken = taken || !st.pressFellThrough;
    }
    st.pressFellThrough = false;
    return taken;
}

} // namespace

void RuntimeAccess::DeliverPress(RuntimeState& st, Vector2 world, Vector3 screen)
{
    st.pressDown = true;
    st.mousePosition = screen;
    const std::vector<GameObject*> objects = AllObjects();
    if (UI::Selectable* control = TopmostControl(objects, world)) {
        Call(*control, "Press", [control] { control->Press(); });
        return;
    }
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        GameObject& object = **it;
        if (!Pressable(object) || !HitsObject(object, world))
            continue;
        if (OfferPress(st, object))
            return;
    }
}

} // namespace Engine::detail
