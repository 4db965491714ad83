#pragma once
// Axis-aligned rectangles (2D, min corner + size) and boxes (3D, centre +
// size), in world or local units.

#include <algorithm>
#include <span>

#include "engine/core/Vector.h"

namespace Engine {

struct Rect {
    float x = 0.0f; // min corner
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Vector2 min() const { return {x, y}; }
    constexpr Vector2 max() const { return {x + width, y + height}; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr Vector2 size() const { return {width, height}; }
    // Edges included; an empty or negative rect contains nothing.
    constexpr bool Contains(Vector2 p) const
    {
        return width > 0.0f && height > 0.0f && p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    constexpr bool operator==(const Rect&) const = default;
};

struct Bounds {
    Vector3 center;
    Vector3 size;

    constexpr Vector3 extents() const { return size * 0.5f; }
    constexpr Vector3 min() const { return center - extents(); }
    constexpr Vector3 max() const { return center + extents(); }
    constexpr bool operator==(const Bounds&) const = default;
};

// The lowest and the highest x and y among `points` (at least one), as two
// corners: what encloses a turned rectangle's corners.
struct Extremes {
    Vector2 low;
    Vector2 high;

    static Extremes Of(std::span<const Vector3> points)
    {
        Extremes e{{points[0].x, points[0].y}, {points[0].x, points[0].y}};
        for (const Vector3& p : points) {
            e.low.x = std::min(e.low.x, p.x);
            e.high.x = std::max(e.high.x, p.x);
            e.low.y = std::min(e.low.y, p.y);
            e.high.y = std::max(e.high.y, p.y);
        }
        return e;
    }
};

} // namespace Engine
