/*
 * Turns viewport fractions into world positions once, in Awake. A later camera move or change of
 * screen shape leaves the markers where they are.
 */
#include "ui/Anchors.h"

#include "engine/core/Camera.h"

namespace {

void PlaceAt(Engine::GameObject* object, const Engine::Camera& camera, float horizontal, float vertical)
{
    if (object == nullptr)
        return;
    // Viewport depth 0 is the camera's own depth.
    object->transform().SetPosition(camera.ViewportToWorldPoint({horizontal, vertical, 0.0f}));
}

} // namespace

void Anchors::Awake()
{
    // A camera set by the scene wins over the main one.
    const Engine::Camera* camera = cam != nullptr ? cam : Engine::Camera::main();
    if (camera == nullptr)
        return;
    PlaceAt(top, *camera, 0.5f, 1.0f);
    PlaceAt(bottum, *camera, 0.5f, 0.0f);
    PlaceAt(left, *camera, 0.0f, 0.5f);
    PlaceAt(right, *camera, 1.0f, 0.5f);
    PlaceAt(whiteLine, *camera, 0.9f, 0.5f);
    // This must follow the placement, which has just put the line at the camera's own depth.
    if (whiteLine != nullptr)
        whiteLine->transform().localPosition.z = 0.0f;
}
