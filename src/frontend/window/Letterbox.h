#pragma once
// Where the portrait reference screen sits in the window: scaled to fit the
// drawable area whole, centred, with bars on the sides or at the top and
// bottom. Converts between reference screen points (origin bottom-left,
// y up, as the engine's Screen and presses use) and drawable pixels (origin
// top-left, y down, as the renderer and mouse events use). Pure; any thread.

#include "engine/core/Vector.h"

namespace Frontend {

struct PixelRect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    bool operator==(const PixelRect&) const = default;
};

class Letterbox {
public:
    Letterbox() = default;
    // The reference size (Screen::width/height) fitted into a drawable area
    // of `drawableWidth` x `drawableHeight` pixels. Sizes below 1 count as 1.
    Letterbox(float referenceWidth, float referenceHeight, float drawableWidth, float drawableHeight);

    // Drawable pixels per reference pixel.
    float scale() const { return factor; }
    // The drawable pixels the reference screen covers.
    PixelRect content() const { return area; }

    // A reference screen point in drawable pixels.
    Engine::Vector2 ToDrawable(Engine::Vector2 reference) const;
    // A drawable pixel in reference screen coordinates (may lie outside the
    // reference screen, on a bar).
    Engine::Vector2 ToReference(Engine::Vector2 drawable) const;
    // True when the drawable pixel lies on the reference screen, not a bar.
    bool Covers(Engine::Vector2 drawable) const;

private:
    float referenceHeight = 1.0f;
    float factor = 1.0f;
    PixelRect area;
};

} // namespace Frontend
