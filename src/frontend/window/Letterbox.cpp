/*
 * Fits a reference screen into a drawable area with one scale for both axes, then maps points
 * either way through the same offset, scale and y flip.
 */
#include "frontend/window/Letterbox.h"

#include <algorithm>

namespace Frontend {

Letterbox::Letterbox(float refWidth, float refHeight, float drawableWidth, float drawableHeight)
{
    refWidth = std::max(refWidth, 1.0f);
    referenceHeight = std::max(refHeight, 1.0f);
    drawableWidth = std::max(drawableWidth, 1.0f);
    drawableHeight = std::max(drawableHeight, 1.0f);
    // The tighter axis decides: 1080x1920 in 1920x1080 gives 0.5625, so the area is 607.5 wide and
    // starts at x 656.25.
    factor = std::min(drawableWidth / refWidth, drawableHeight / referenceHeight);
    area.w = refWidth * factor;
    area.h = referenceHeight * factor;
    area.x = (drawableWidth - area.w) * 0.5f;
    area.y = (drawableHeight - area.h) * 0.5f;
}

Engine::Vector2 Letterbox::ToDrawable(Engine::Vector2 reference) const
{
    return {area.x + reference.x * factor, area.y + (referenceHeight - reference.y) * factor};
}

Engine::Vector2 Letterbox::ToReference(Engine::Vector2 drawable) const
{
    return {(drawable.x - area.x) / factor, referenceHeight - (drawable.y - area.y) / factor};
}

bool Letterbox::Covers(Engine::Vector2 drawable) const
{
    // The right and bottom edges already count as bar.
    return drawable.x >= area.x && drawable.x < area.x + area.w && drawable.y >= area.y && drawable.y < area.y + area.h;
}

} // namespace Frontend
