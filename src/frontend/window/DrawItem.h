#pragma once
// One thing to draw, in drawable pixels: a picture (or a plain colour
// rectangle) or a text label on a possibly rotated rectangle. A frame is a
// list of items in drawing order; two equal lists draw the same pixels, which
// is how a steady frame is recognised and not drawn again.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/ui/Text.h"
#include "frontend/window/Letterbox.h"

namespace Frontend {

// A rectangle of `width` x `height` pixels centred on (centerX, centerY),
// turned by `angle` degrees clockwise on the screen; `mirrored` when its x
// axis is flipped (a negative scale or a turn about the vertical axis).
struct Quad {
    float centerX = 0.0f;
    float centerY = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float angle = 0.0f;
    bool mirrored = false;
    bool flippedY = false;

    bool operator==(const Quad&) const = default;
};

struct DrawItem {
    enum class Kind : uint8_t { Picture, Label };

    Kind kind = Kind::Picture;
    Quad quad;
    Engine::Color color; // tint and opacity, group opacity applied
    std::optional<PixelRect> clip;

    // ---- Picture.
    std::string sprite;          // empty = plain colour
    uint64_t textureVersion = 0; // of a downloaded texture, to see a change
    float fill = 1.0f;           // share shown from the left (filled images)
    bool preserveAspect = false;

    // ---- Label.
    std::string text;
    bool rich = false;
    bool bold = false;
    float fontSize = 0.0f;    // pixels
    float markupScale = 1.0f; // pixels per reference pixel, for <size=N>
    Engine::UI::TextAnchor anchor = Engine::UI::TextAnchor::MiddleCenter;
    bool caret = false;      // a text cursor after the last character
    bool singleLine = false; // never wrapped; text wider than the box is cut at its edges
    bool showEnd = false;    // single line wider than the box: its end shows (where one types)

    bool operator==(const DrawItem&) const = default;
};

using DrawList = std::vector<DrawItem>;

} // namespace Frontend
