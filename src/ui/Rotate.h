#pragma once
// Spins its object about the vertical (y) axis at 100 degrees per second.

#include "engine/core/Component.h"
#include "engine/core/Vector.h"

class Rotate : public Engine::Component {
public:
    // The current rotation in degrees about x, y and z; grows without wrapping.
    Engine::Vector3 angle;

    // Reads the object's rotation into `angle`.
    void Start() override;
    // Adds 100 x the frame's duration about y and applies `angle`.
    void Update() override;

    static constexpr float degreesPerSecond = 100.0f;
};
