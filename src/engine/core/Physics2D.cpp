/*
 * Hit-tests a world point by walking the object tree depth first from the runtime's roots, an
 * object's own areas before those of its children. Both queries share this walk and treat a later
 * visit as lying further on top: one keeps the last hit, the other collects the hits and reverses
 * them. Without a current runtime the result is null or empty.
 */
#include "engine/core/Physics2D.h"

#include <algorithm>

#include "engine/core/BoxCollider2D.h"
#include "engine/core/GameObject.h"
#include "engine/core/detail/RuntimeState.h"

namespace Engine {

using detail::RuntimeAccess;

namespace {

// Hierarchy order without a temporary list; `visit` sees every live area.
template <class F>
void VisitAreas(GameObject& object, F& visit)
{
    // Returning here skips the whole subtree, not just this object.
    if (RuntimeAccess::Dying(object) || !object.activeInHierarchy())
        return;
    for (size_t i = 0; i < object.componentCount(); ++i) {
        if (auto* area = dynamic_cast<BoxCollider2D*>(object.GetComponentAt(i)))
            visit(*area);
    }
    for (size_t i = 0; i < object.childCount(); ++i)
        VisitAreas(*object.GetChild(i), visit);
}

template <class F>
void VisitAllAreas(F visit)
{
    auto* st = RuntimeAccess::Current();
    if (!st)
        return;
    for (auto& root : st->roots)
        VisitAreas(*root, visit);
}

} // namespace

BoxCollider2D* Physics2D::OverlapPoint(Vector2 world)
{
    BoxCollider2D* topmost = nullptr;
    VisitAllAreas([&](BoxCollider2D& area) {
        if (area.OverlapPoint(world))
            topmost = &area;
    });
    return topmost;
}

std::vector<BoxCollider2D*> Physics2D::OverlapPointAll(Vector2 world)
{
    std::vector<BoxCollider2D*> hits;
    VisitAllAreas([&](BoxCollider2D& area) {
        if (area.OverlapPoint(world))
            hits.push_back(&area);
    });
    // Visit order A, B, C becomes C, B, A, so the first element is what OverlapPoint returns.
    std::reverse(hits.begin(), hits.end());
    return hits;
}

} // namespace Engine
