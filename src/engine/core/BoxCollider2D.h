#pragma once
// A rectangular 2D touch area. `size` and `offset` are in the object's local
// units around its pivot; a zero size means "the object's rect". Rotation
// and scale of the object apply. Switching a touch area on or off is
// SetEnabled. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector.h"

namespace Engine {

class BoxCollider2D : public Cloneable<BoxCollider2D> {
public:
    Vector2 size;
    Vector2 offset;

    // True when enabled, on an active object, and the world point is inside.
    bool OverlapPoint(Vector2 world) const;
    // The local box actually used (the rect when size is zero).
    Rect LocalBox() const;
    // The world box of the area (axis-aligned around its corners).
    Bounds bounds() const;
};

} // namespace Engine
