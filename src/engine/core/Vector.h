/*
 * Defines small value types whose arithmetic works component by component and returns new values,
 * leaving the operands unchanged. Lengths and distances are Euclidean. MoveTowards uses the
 * Vector3 operators, so its body stands after their declarations.
 */
#pragma once
// Two- and three-component float vectors of the one 2D space (reference
// pixels, origin bottom-left, y up; z is depth).

#include <cmath>

namespace Engine {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float xValue, float yValue) : x(xValue), y(yValue) {}

    // std::hypot avoids overflow in the intermediate squares.
    float magnitude() const { return std::hypot(x, y); }
    // Exact comparison without tolerance: NaN equals nothing, itself included, and -0 equals 0.
    constexpr bool operator==(const Vector2&) const = default;

    static float Distance(Vector2 a, Vector2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
    // t is not clamped: from 10 to 20, t = 0.5 gives 15 and t = 1.5 runs on to 25.
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t)
    {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
};

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float xValue, float yValue, float zValue = 0.0f) : x(xValue), y(yValue), z(zValue) {}
    // A point of the plane at depth 0 (implicit, as engines allow).
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y) {} // NOLINT(google-explicit-constructor)

    constexpr Vector2 xy() const { return {x, y}; }
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr bool operator==(const Vector3&) const = default;

    static float Distance(Vector3 a, Vector3 b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}.magnitude(); }
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t)
    {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    // Moves `current` towards `target` by at most `maxDistance`, never past it.
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistance);
};

constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
constexpr Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
constexpr Vector2 operator*(float s, Vector2 a) { return {a.x * s, a.y * s}; }
constexpr Vector2 operator/(Vector2 a, float s) { return {a.x / s, a.y / s}; }

constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
constexpr Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
constexpr Vector3 operator*(float s, Vector3 a) { return {a.x * s, a.y * s, a.z * s}; }
// The divisor is not checked here; MoveTowards rules out 0 before it divides.
constexpr Vector3 operator/(Vector3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }

inline Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistance)
{
    Vector3 delta = target - current;
    float distance = delta.magnitude();
    // The zero test matters when maxDistance is negative: with current equal to target, the
    // division below would be 0 / 0.
    if (distance <= maxDistance || distance == 0.0f)
        return target;
    // Scales the unit direction by the step: from (0, 0, 0) to (3, 4, 0) with maxDistance 2, the
    // distance is 5, the direction (0.6, 0.8, 0) and the result (1.2, 1.6, 0). A negative
    // maxDistance moves away from the target.
    return current + delta / distance * maxDistance;
}

} // namespace Engine
