#pragma once
// A world-space picture drawn on the object's rect (the playing board, the
// wheel). `sprite` names a picture as for UI::Image.

#include <string>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Rect.h"

namespace Engine {

class SpriteRenderer : public Cloneable<SpriteRenderer> {
public:
    std::string sprite;
    Color color;
    int sortingOrder = 0;
    bool flipX = false;
    bool flipY = false;

    // The world box of the drawn rect (depth 0 in size, centre at the
    // object's depth).
    Bounds bounds() const;
};

} // namespace Engine
