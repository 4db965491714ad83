#pragma once
// Small null-tolerant helpers for the fields a scene sets on a screen: a
// field the scene left empty is a setup error, and a missing panel must not
// take the whole lobby down with it. Main thread only.

#include <string>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/ui/Button.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/InputField.h"
#include "engine/core/ui/Text.h"

namespace PanelUi {

// Shows or hides `object`; nothing for null.
inline void Show(Engine::GameObject* object, bool visible)
{
    if (object != nullptr)
        object->SetActive(visible);
}

// Shows or hides the object that holds `component`; nothing for null.
inline void Show(Engine::Component* component, bool visible)
{
    if (component != nullptr)
        component->gameObject()->SetActive(visible);
}

inline void SetText(Engine::UI::Text* label, std::string text)
{
    if (label != nullptr)
        label->text = std::move(text);
}

// The field's text; "" for null.
inline std::string TextOf(const Engine::UI::InputField* field)
{
    return field != nullptr ? field->text() : std::string();
}

// Sets a field's text as code does (the change notification fires).
inline void SetInput(Engine::UI::InputField* field, std::string text)
{
    if (field != nullptr)
        field->SetText(std::move(text));
}

inline void SetSprite(Engine::UI::Image* image, std::string sprite)
{
    if (image != nullptr)
        image->sprite = std::move(sprite);
}

inline void SetInteractable(Engine::UI::Button* button, bool value)
{
    if (button != nullptr)
        button->interactable = value;
}

// "True" / "False", as the platform prints a bool in its log lines.
inline const char* BoolText(bool value) { return value ? "True" : "False"; }

} // namespace PanelUi
