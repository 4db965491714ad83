#pragma once
// Fits the orthographic camera to the playing board: first so the whole
// board is visible on the main camera, then so the board's width fills the
// screen's width on the camera of this object.

#include "engine/core/Component.h"
#include "engine/core/Rect.h"

namespace Engine {
class Camera;
class SpriteRenderer;
} // namespace Engine

class CameraSize : public Engine::Component {
public:
    // The board whose bounds are fitted; set by the scene.
    Engine::SpriteRenderer* rink = nullptr;

    // Main camera: shows the whole board, touching the top and bottom or the sides.
    void Awake() override;
    // This object's camera: the board's width fills the screen's width.
    void Start() override;

    // The box `camera` sees: centred on its position, aspect x 2 x half-height wide,
    // 2 x half-height high, depth 0.
    static Engine::Bounds OrthographicBounds(const Engine::Camera& camera);

private:
    // The board's size, or nothing (and a log line) without a board of positive size.
    bool BoardSize(float& width, float& height) const;
};
