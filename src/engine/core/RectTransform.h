#pragma once
// The placement of a GameObject in the one 2D space (reference pixels of the
// 1080 x 1920 portrait screen, origin bottom-left, y up, z = depth).
//
// Local values are relative to the parent: `localPosition` is where this
// object's pivot sits in the parent's space (the parent's pivot is its
// origin). The object's rect spans `size` around its pivot; rotation is in
// degrees about x, y and z (z is the screen axis; applied z, then x, then
// y), then `localScale`. World queries compose the chain of parents each
// call (no cached state to go stale). Main thread only.

#include <array>

#include "engine/core/Rect.h"
#include "engine/core/Vector.h"

namespace Engine {

class GameObject;

class RectTransform {
public:
    Vector3 localPosition;
    Vector2 size;
    Vector2 pivot{0.5f, 0.5f};
    Vector3 localEulerAngles;
    Vector3 localScale{1.0f, 1.0f, 1.0f};

    explicit RectTransform(GameObject* object) : owner(object) {}
    RectTransform(const RectTransform&) = delete;
    RectTransform& operator=(const RectTransform&) = delete;

    GameObject* gameObject() const { return owner; }
    // The parent's transform, or nullptr for a root.
    RectTransform* parent() const;

    // ---- World placement.
    Vector3 position() const;
    // Moves the pivot to `world` (the parent chain is taken into account).
    void SetPosition(Vector3 world);
    // Sum of the local angles up the chain: exact for rotations about z,
    // the only ones 2D parents use.
    Vector3 eulerAngles() const;
    void SetEulerAngles(Vector3 world);
    // Product of the local scales up the chain.
    Vector3 lossyScale() const;
    // Adds to the local angles.
    void Rotate(Vector3 eulerDelta) { localEulerAngles = localEulerAngles + eulerDelta; }

    // ---- Points.
    Vector3 TransformPoint(Vector3 local) const;
    // The local point of `world`; `world` itself when the placement is
    // degenerate (a zero scale).
    Vector3 InverseTransformPoint(Vector3 world) const;

    // ---- The rect.
    // In local units: min corner at -pivot * size.
    Rect rect() const { return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}; }
    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> GetWorldCorners() const;
    // The axis-aligned world box of the corners.
    Rect WorldRect() const;
    // The world point of the rect's centre.
    Vector3 WorldCenter() const;
    // True when the world point lies on the rect (rotation and scale taken
    // into account); never for an empty rect or a degenerate placement.
    bool ContainsWorldPoint(Vector2 world) const;
    // The same test for another box in local units (a touch area).
    bool ContainsWorldPoint(Vector2 world, const Rect& localBox) const;

private:
    GameObject* owner = nullptr;
};

} // namespace Engine
