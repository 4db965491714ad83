/*
 * Derives the world box from the transform's world rect at each call; nothing is cached here.
 */
#include "engine/core/SpriteRenderer.h"

#include "engine/core/GameObject.h"

namespace Engine {

Bounds SpriteRenderer::bounds() const
{
    const Rect r = transform().WorldRect();
    const Vector2 centre = r.center();
    return {{centre.x, centre.y, transform().position().z}, {r.width, r.height, 0.0f}};
}

} // namespace Engine
