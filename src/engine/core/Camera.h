#pragma once
// An orthographic camera. Its view is centred on its object's world
// position, 2 * orthographicSize high and aspect() times as wide. Screen
// points are pixels of Screen (origin bottom-left); viewport points are
// 0..1. The camera's rotation is not applied. A screen or viewport point's
// z is the distance in front of the camera (world z = camera z + z) and
// comes back the same way.
//
// The default main camera (half-height 960 at (540, 960, -10)) maps world =
// screen pixels of the 1080 x 1920 reference screen. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector.h"

namespace Engine {

class Camera : public Cloneable<Camera> {
public:
    static constexpr const char* mainCameraTag = "MainCamera";

    // The first enabled camera on an active object tagged "MainCamera"
    // (hierarchy order); else the runtime's default camera, which belongs
    // to no scene. Null only without a runtime.
    static Camera* main();

    // Only orthographic projection is modelled; the flag is kept for game
    // code that reads it.
    bool orthographic = true;
    float orthographicSize = 960.0f;

    // Screen width / height (floating point).
    float aspect() const;
    // The world rect the camera sees.
    Rect ViewRect() const;

    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
};

} // namespace Engine
