#pragma once
// A text label on the object's rect.

#include <string>

#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace Engine::UI {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class Text : public Cloneable<Text> {
public:
    std::string text;
    int fontSize = 40;
    Color color{0.196f, 0.196f, 0.196f, 1.0f};
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;
    // Markup such as <b>, <color=#ff0>, <size=40> is interpreted when set.
    bool richText = false;
};

} // namespace Engine::UI
