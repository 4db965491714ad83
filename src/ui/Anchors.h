#pragma once
// Pins marker objects to the edges of a camera's view when created.

#include "engine/core/Component.h"

namespace Engine {
class Camera;
}

class Anchors : public Engine::Component {
public:
    // Markers placed at the top, bottom, left and right edge centres, and a
    // line at 90 % of the width; any may be unset.
    Engine::GameObject* top = nullptr;
    Engine::GameObject* bottum = nullptr;
    Engine::GameObject* left = nullptr;
    Engine::GameObject* right = nullptr;
    Engine::GameObject* whiteLine = nullptr;
    // The camera whose view the markers follow; the main camera when unset.
    Engine::Camera* cam = nullptr;

    // Places every set marker; whiteLine then gets local depth 0.
    void Awake() override;
};
