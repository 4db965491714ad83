/*
 * Finds the main camera and converts points between screen, viewport and world. Viewport space is
 * the middle step: the screen side depends only on the size of Screen, the world side only on
 * ViewRect, and the direct screen-to-world calls chain the two. ViewRect is worked out on each
 * call, so a moved camera or a new orthographicSize counts at once.
 */
#include "engine/core/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/detail/RuntimeState.h"

namespace Engine {

using detail::RuntimeAccess;

namespace {

// Depth-first without a temporary list: Camera::main() is read every frame
// by screen fitting and must not allocate.
Camera* FindMainCamera(GameObject& object)
{
    // Returning here skips the whole subtree, as nothing below an inactive object is active in the
    // hierarchy.
    if (RuntimeAccess::Dying(object) || !object.activeInHierarchy())
        return nullptr;
    // A tagged object without a usable camera doesn't end the search; its children are still
    // visited.
    if (object.CompareTag(Camera::mainCameraTag)) {
        for (size_t i = 0; i < object.componentCount(); ++i) {
            auto* camera = dynamic_cast<Camera*>(object.GetComponentAt(i));
            if (camera && camera->enabled() && !camera->IsBeingDestroyed())
                return camera;
        }
    }
    for (size_t i = 0; i < object.childCount(); ++i) {
        if (Camera* found = FindMainCamera(*object.GetChild(i)))
            return found;
    }
    return nullptr;
}

// A view with no extent, as with an orthographicSize of 0, gives 0 instead of infinity or NaN.
float SafeRatio(float value, float extent) { return extent == 0.0f ? 0.0f : value / extent; }

} // namespace

Camera* Camera::main()
{
    auto* st = RuntimeAccess::Current();
    if (!st)
        return nullptr;
    for (auto& root : st->roots) {
        if (Camera* found = FindMainCamera(*root))
            return found;
    }
    return st->defaultCamera ? st->defaultCamera->GetComponent<Camera>() : nullptr;
}

float Camera::aspect() const { return Screen::aspect(); }

Rect Camera::ViewRect() const
{
    const Vector3 centre = transform().position();
    const float halfHeight = orthographicSize;
    // With half-height 960 and aspect 0.5625 the half-width is 540, so a camera at (540, 960) sees
    // x from 0 to 1080 and y from 0 to 1920.
    const float halfWidth = orthographicSize * aspect();
    return {centre.x - halfWidth, centre.y - halfHeight, 2.0f * halfWidth, 2.0f * halfHeight};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const
{
    const Rect view = ViewRect();
    // Viewport (0.5, 0.5) is the camera's own x and y; with the camera at z -10, a viewport z of
    // 10 gives world z 0.
    return {view.x + viewport.x * view.width, view.y + viewport.y * view.height, transform().position().z + viewport.z};
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const
{
    const Rect view = ViewRect();
    return {SafeRatio(world.x - view.x, view.width), SafeRatio(world.y - view.y, view.height),
            world.z - transform().position().z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const
{
    return {screen.x / static_cast<float>(Screen::width()), screen.y / static_cast<float>(Screen::height()), screen.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const
{
    return {viewport.x * static_cast<float>(Screen::width()), viewport.y * static_cast<float>(Screen::height()),
            viewport.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

} // namespace Engine
