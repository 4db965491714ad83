/*
 * Sets the camera's half-height from the board's bounds in two passes, Awake on the main camera
 * and Start on this object's own. When both are the same camera, the width fit from Start replaces
 * the whole-board fit. Without a camera or a usable board, a pass leaves the camera as it was.
 */
#include "ui/CameraSize.h"

#include "engine/base/Log.h"
#include "engine/core/Camera.h"
#include "engine/core/Screen.h"
#include "engine/core/SpriteRenderer.h"

bool CameraSize::BoardSize(float& width, float& height) const
{
    if (rink == nullptr) {
        Engine::Log::Line("CameraSize: no board to fit");
        return false;
    }
    // The tests below are negated so that a NaN size is refused as well.
    const Engine::Bounds bounds = rink->bounds();
    // An empty board has no aspect; fitting to it would divide by zero.
    if (!(bounds.size.x > 0.0f) || !(bounds.size.y > 0.0f)) {
        Engine::Log::Line("CameraSize: the board has no size");
        return false;
    }
    width = bounds.size.x;
    height = bounds.size.y;
    return true;
}

void CameraSize::Awake()
{
    float width = 0.0f;
    float height = 0.0f;
    Engine::Camera* camera = Engine::Camera::main();
    if (camera == nullptr || !BoardSize(width, height))
        return;
    const float screenAspect = Engine::Screen::aspect();
    const float boardAspect = width / height;
    // A screen at least as wide as the board is limited by height. Otherwise the view must grow:
    // an 8 x 4 board (aspect 2) on a screen of aspect 1.5 gives 2 / 1.5 * 4 * 0.5 = 2.67, which
    // shows exactly 8 across.
    if (screenAspect >= boardAspect)
        camera->orthographicSize = height * 0.5f;
    else
        camera->orthographicSize = boardAspect / screenAspect * height * 0.5f;
}

void CameraSize::Start()
{
    float width = 0.0f;
    float height = 0.0f;
    auto* camera = GetComponent<Engine::Camera>();
    if (camera == nullptr || !BoardSize(width, height))
        return;
    // A width of 8 on a 1920 x 1080 screen gives 2.25, a view 4.5 high; a taller board is cut at
    // top and bottom.
    camera->orthographicSize =
        width * static_cast<float>(Engine::Screen::height()) / static_cast<float>(Engine::Screen::width()) * 0.5f;
}

Engine::Bounds CameraSize::OrthographicBounds(const Engine::Camera& camera)
{
    const float height = 2.0f * camera.orthographicSize;
    const float width = Engine::Screen::aspect() * height;
    Engine::Vector3 centre = camera.gameObject()->transform().position();
    return {centre, {width, height, 0.0f}};
}
