#pragma once
// Reads the UI model of the running scene into a draw list: every active
// object in hierarchy order (later siblings and children on top), its
// pictures (Image, SpriteRenderer) and then its text (Text, RichText,
// InputField), placed through the main camera and the letterbox, with the
// opacity of enclosing canvas groups applied and scroll areas clipping their
// content. Holds no state; main thread.

#include "engine/core/Rect.h"
#include "frontend/window/DrawItem.h"
#include "frontend/window/Letterbox.h"

namespace Engine {
class Camera;
class GameObject;
class RectTransform;
namespace UI {
class InputField;
} // namespace UI
} // namespace Engine

namespace Frontend {

struct CollectOptions {
    // The field being edited shows a caret while `caretOn`.
    const Engine::UI::InputField* focused = nullptr;
    bool caretOn = false;
};

class SceneCollector {
public:
    // The draw list of the current runtime's scene; empty without a runtime
    // or camera.
    static DrawList Collect(const Letterbox& box, const CollectOptions& options = {});

    // Where `transform`'s rect lands in drawable pixels through `camera`.
    // `unitScale` gets drawable pixels per local unit along the rect's height.
    static Quad Place(const Engine::RectTransform& transform, const Engine::Camera& camera, const Letterbox& box,
                      float* unitScale = nullptr);
    // A rect of the reference screen (origin bottom-left) in drawable pixels,
    // for overlays drawn over the scene.
    static Quad PlaceOnScreen(const Engine::Rect& reference, const Letterbox& box);
};

} // namespace Frontend
