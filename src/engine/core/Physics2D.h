#pragma once
// The 2D hit test over touch areas. Main thread only.

#include <vector>

#include "engine/core/Vector.h"

namespace Engine {

class BoxCollider2D;

class Physics2D {
public:
    // The topmost (last in hierarchy order) enabled touch area on an active
    // object that contains the world point, or nullptr.
    static BoxCollider2D* OverlapPoint(Vector2 world);
    // Every such area, topmost first.
    static std::vector<BoxCollider2D*> OverlapPointAll(Vector2 world);
};

} // namespace Engine
