/*
 * Turns local placement values into world points, boxes and hit tests, and world values back into
 * local ones. Point queries build an affine map for the object, multiply in the map of each
 * ancestor up to the root, and narrow from double to float only in the result. World angles and
 * scale skip the matrices and just add or multiply components up the chain. The setters write
 * local fields computed from the parents as they are at that moment, so a parent moved later
 * carries the object along.
 */
#include "engine/core/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace Engine {

namespace {

// A 3x3 linear part and a translation, in double so that long parent chains
// and round trips keep their precision.
struct Affine {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double t[3] = {0, 0, 0};
};

// The result applies b first and a second, so a also turns and scales b's translation before
// adding its own. Swapping the arguments gives a different placement.
Affine Multiply(const Affine& a, const Affine& b)
{
    Affine r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
        r.t[i] = a.m[i][0] * b.t[0] + a.m[i][1] * b.t[1] + a.m[i][2] * b.t[2] + a.t[i];
    }
    return r;
}

Affine RotationAbout(int axis, double degrees)
{
    const double radians = degrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    Affine r;
    // For axis 2 this gives a = 0 and b = 1, so 90 degrees takes (1, 0) to (0, 1). The cyclic
    // order keeps the sense of rotation the same for all three axes.
    const int a = (axis + 1) % 3; // the two axes of the plane turned
    const int b = (axis + 2) % 3;
    r.m[a][a] = c;
    r.m[a][b] = -s;
    r.m[b][a] = s;
    r.m[b][b] = c;
    return r;
}

Affine LocalOf(const RectTransform& rt)
{
    // Applied z, then x, then y: R = Ry * Rx * Rz, then the scale.
    Affine rotation =
        Multiply(RotationAbout(1, rt.localEulerAngles.y),
                 Multiply(RotationAbout(0, rt.localEulerAngles.x), RotationAbout(2, rt.localEulerAngles.z)));
    const double scale[3] = {rt.localScale.x, rt.localScale.y, rt.localScale.z};
    Affine local;
    for (int i = 0; i < 3; ++i) {
        // Column j carries scale j, so a point is scaled along the object's own axes before it is
        // turned.
        for (int j = 0; j < 3; ++j)
            local.m[i][j] = rotation.m[i][j] * scale[j];
    }
    local.t[0] = rt.localPosition.x;
    local.t[1] = rt.localPosition.y;
    local.t[2] = rt.localPosition.z;
    return local;
}

Affine WorldOf(const RectTransform& rt)
{
    Affine world = LocalOf(rt);
    // Each ancestor goes on the left because its map acts after everything below it. A child at x
    // = 10 under a root at x = 100 with scale 2 lands at 2 * 10 + 100 = 120.
    for (const RectTransform* p = rt.parent(); p; p = p->parent())
        world = Multiply(LocalOf(*p), world);
    return world;
}

Vector3 Apply(const Affine& a, Vector3 p)
{
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = a.m[i][0] * p.x + a.m[i][1] * p.y + a.m[i][2] * p.z + a.t[i];
    return {static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2])};
}

} // namespace

RectTransform* RectTransform::parent() const
{
    // A transform without an owner counts as a root.
    GameObject* p = owner ? owner->parent() : nullptr;
    return p ? &p->transform() : nullptr;
}

Vector3 RectTransform::position() const
{
    Affine world = WorldOf(*this);
    return {static_cast<float>(world.t[0]), static_cast<float>(world.t[1]), static_cast<float>(world.t[2])};
}

void RectTransform::SetPosition(Vector3 world)
{
    const RectTransform* p = parent();
    // The local position lives in the parent's space, so it is the parent's inverse that is
    // needed, not this object's own.
    localPosition = p ? p->InverseTransformPoint(world) : world;
}

Vector3 RectTransform::eulerAngles() const
{
    Vector3 sum = localEulerAngles;
    for (const RectTransform* p = parent(); p; p = p->parent())
        sum = sum + p->localEulerAngles;
    return sum;
}

void RectTransform::SetEulerAngles(Vector3 world)
{
    const RectTransform* p = parent();
    // Undoes the sum in eulerAngles: with parents adding up to 30 degrees about z, a world angle
    // of 90 is stored as 60.
    localEulerAngles = p ? world - p->eulerAngles() : world;
}

Vector3 RectTransform::lossyScale() const
{
    Vector3 product = localScale;
    for (const RectTransform* p = parent(); p; p = p->parent())
        product = {product.x * p->localScale.x, product.y * p->localScale.y, product.z * p->localScale.z};
    return product;
}

Vector3 RectTransform::TransformPoint(Vector3 local) const { return Apply(WorldOf(*this), local); }

Vector3 RectTransform::InverseTransformPoint(Vector3 world) const
{
    const Affine a = WorldOf(*this);
    const auto& m = a.m;
    // Scales multiply into the determinant and rotations leave it unchanged, so a zero scale on
    // one axis anywhere in the chain, even z, makes it vanish.
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (std::abs(det) < 1e-12)
        return world;
    double inv[3][3];
    // The inverse is the transposed cofactor matrix divided by the determinant, which is why the
    // row and column indices look swapped.
    inv[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    inv[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    inv[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    inv[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    inv[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    inv[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    inv[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    inv[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    inv[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    // The translation was added last, so it comes off first.
    const double d[3] = {world.x - a.t[0], world.y - a.t[1], world.z - a.t[2]};
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = inv[i][0] * d[0] + inv[i][1] * d[1] + inv[i][2] * d[2];
    return {static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2])};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const
{
    const Affine world = WorldOf(*this);
    const Rect r = rect();
    return {Apply(world, {r.x, r.y, 0.0f}), Apply(world, {r.x, r.y + r.height, 0.0f}),
            Apply(world, {r.x + r.width, r.y + r.height, 0.0f}), Apply(world, {r.x + r.width, r.y, 0.0f})};
}

Rect RectTransform::WorldRect() const
{
    const auto corners = GetWorldCorners();
    // For a turned rect the box is larger than the rect: a 2 x 2 square turned by 45 degrees gives
    // a box about 2.83 on a side.
    const Extremes e = Extremes::Of(corners);
    return {e.low.x, e.low.y, e.high.x - e.low.x, e.high.y - e.low.y};
}

Vector3 RectTransform::WorldCenter() const
{
    const Vector2 c = rect().center();
    return TransformPoint({c.x, c.y, 0.0f});
}

bool RectTransform::ContainsWorldPoint(Vector2 world) const { return ContainsWorldPoint(world, rect()); }

bool RectTransform::ContainsWorldPoint(Vector2 world, const Rect& r) const
{
    // The rect lies in the object's local z = 0 plane; its image on the
    // screen plane is the 2D part of the world placement.
    const Affine a = WorldOf(*this);
    // Only the x and y part counts here, so a zero z scale still allows hits, unlike in
    // InverseTransformPoint. A turn of 90 degrees about x or y flattens the image to a line and
    // gives no hit.
    const double det = a.m[0][0] * a.m[1][1] - a.m[0][1] * a.m[1][0];
    if (std::abs(det) < 1e-12)
        return false;
    const double dx = world.x - a.t[0];
    const double dy = world.y - a.t[1];
    const double lx = (a.m[1][1] * dx - a.m[0][1] * dy) / det;
    const double ly = (-a.m[1][0] * dx + a.m[0][0] * dy) / det;
    // Written as a negated test so that a NaN size is rejected too.
    if (!(r.width > 0.0f && r.height > 0.0f))
        return false;
    // A little slack so a point computed from the rect's own edge counts.
    constexpr double slack = 1e-4;
    // The slack is in local units, so its world size grows with the scale.
    return lx >= r.x - slack && lx <= r.x + r.width + slack && ly >= r.y - slack && ly <= r.y + r.height + slack;
}

} // namespace Engine
