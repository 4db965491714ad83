#pragma once
// The null-safe setters the round-play components use on scene parts that a
// scene may lack (a missing label or object is skipped, not dereferenced).
// Main thread, as every scene edit.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/Text.h"

namespace Zorel::UI {

inline void SetActive(Engine::GameObject* object, bool active)
{
    if (object != nullptr)
        object->SetActive(active);
}

inline void SetText(Engine::UI::Text* label, const std::string& text)
{
    // Only a change is written, so an idle frame leaves the labels alone.
    if (label != nullptr && label->text != text)
        label->text = text;
}

inline void SetSprite(Engine::UI::Image* image, const std::string& sprite)
{
    if (image != nullptr)
        image->sprite = sprite;
}

// The entry at `index` of a scene list, or an empty one (null for pointers)
// when the list is short.
template <class T>
T At(const std::vector<T>& list, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return T{};
    return list[static_cast<size_t>(index)];
}

} // namespace Zorel::UI
