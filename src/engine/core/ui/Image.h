#pragma once
// A picture on the object's rect. The model holds names, not pixels: `sprite`
// names assets/<sprite>.svg, or a downloaded texture as "tex:<id>" (see
// engine/image/Textures.h); empty = a plain rectangle of `color`.

#include <string>

#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace Engine::UI {

enum class ImageType { Simple, Filled };

class Image : public Cloneable<Image> {
public:
    std::string sprite;
    Color color; // tint and opacity (alpha)
    ImageType type = ImageType::Simple;
    float fillAmount = 1.0f; // 0..1 of a Filled image shown
    bool preserveAspect = false;
    bool raycastTarget = true;
};

} // namespace Engine::UI
