#include "engine/core/BoxCollider2D.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace Engine {

Rect BoxCollider2D::LocalBox() const
{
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
    const Vector3 corners[4] = {rt.TransformPoint({box.x, box.y, 0.0f}),
                                rt.TransformPoint({box.x, box.y + box.height, 0.0f}),
                                rt.TransformPoint({box.x + box.width, box.y + box.height, 0.0f}),
                                rt.TransformPoint({box.x + box.width, box.y, 0.0f})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vector3& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {{(minX + maxX) * 0.5f, (minY + maxY) * 0.5f, rt.position().z}, {maxX - minX, maxY - minY, 0.0f}};
}

} // namespace Engine
