#pragma once
// A scroll area: the normalised position of its content (0 = bottom or
// left, 1 = top or right). The model keeps the numbers; front ends and the
// list view read them.

#include "engine/core/Component.h"

namespace Engine::UI {

class ScrollRect : public Cloneable<ScrollRect> {
public:
    GameObject* content = nullptr;
    bool vertical = true;
    bool horizontal = false;
    float verticalNormalizedPosition = 1.0f;
    float horizontalNormalizedPosition = 0.0f;

    void RemapReferences(const CloneMap& map) override;
};

} // namespace Engine::UI
