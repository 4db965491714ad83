/*
 * Turns the size and offset settings into one local box, which both the point test and the world
 * bounds use, so the two agree on the area.
 */
#include "engine/core/BoxCollider2D.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace Engine {

Rect BoxCollider2D::LocalBox() const
{
    // Both sides must be zero to select the object's rect; a size of (100, 0) is used as given.
    if (size.x == 0.0f && size.y == 0.0f) {
        const Rect r = transform().rect();
        return {r.x + offset.x, r.y + offset.y, r.width, r.height};
    }
    return {offset.x - size.x * 0.5f, offset.y - size.y * 0.5f, size.x, size.y};
}

bool BoxCollider2D::OverlapPoint(Vector2 world) const
{
    if (!isActiveAndEnabled() || IsBeingDestroyed())
        return false;
    return transform().ContainsWorldPoint(world, LocalBox());
}

Bounds BoxCollider2D::bounds() const
{
    const Rect box = LocalBox();
    const RectTransform& rt = transform();
    // All four corners are needed because of rotation: a 2 x 2 box turned by 45 degrees has bounds
    // about 2.83 wide.
    const Vector3 corners[4] = {rt.TransformPoint({box.x, box.y, 0.0f}),
                                rt.TransformPoint({box.x, box.y + box.height, 0.0f}),
                                rt.TransformPoint({box.x + box.width, box.y + box.height, 0.0f}),
                                rt.TransformPoint({box.x + box.width, box.y, 0.0f})};
    const Extremes e = Extremes::Of(corners);
    return {{(e.low.x + e.high.x) * 0.5f, (e.low.y + e.high.y) * 0.5f, rt.position().z},
            {e.high.x - e.low.x, e.high.y - e.low.y, 0.0f}};
}

} // namespace Engine
