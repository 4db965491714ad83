#include "scenes/SceneKit.h"

#include "engine/core/ui/Button.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/Text.h"

namespace Scenes {

Engine::GameObject* Place(std::string name, Engine::GameObject* parent, Engine::Vector2 centre, Engine::Vector2 size)
{
    auto* object = Engine::GameObject::Create(std::move(name), parent);
    object->transform().localPosition = {centre.x, centre.y, 0.0f};
    object->transform().size = size;
    return object;
}

Engine::UI::Image* AddImage(Engine::GameObject* object, std::string sprite, Engine::Color color)
{
    auto* image = object->AddComponent<Engine::UI::Image>();
    image->sprite = std::move(sprite);
    image->color = color;
    return image;
}

Engine::UI::Text* AddText(Engine::GameObject* object, std::string text, int fontSize, Engine::Color color, bool bold)
{
    auto* label = object->AddComponent<Engine::UI::Text>();
    label->text = std::move(text);
    label->fontSize = fontSize;
    label->color = color;
    label->bold = bold;
    return label;
}

Engine::GameObject* Hidden(Engine::GameObject* object)
{
    object->SetActive(false);
    return object;
}

Engine::UI::Image* Picture(std::string name, Engine::GameObject* parent, Engine::Vector2 centre, Engine::Vector2 size,
                           std::string sprite, Engine::Color color)
{
    return AddImage(Place(std::move(name), parent, centre, size), std::move(sprite), color);
}

Engine::UI::Button* AddButton(std::string name, Engine::GameObject* parent, Engine::Vector2 centre,
                              Engine::Vector2 size, std::string sprite, Engine::Callback<> onClick)
{
    Engine::GameObject* object = Place(std::move(name), parent, centre, size);
    AddImage(object, std::move(sprite));
    auto* button = object->AddComponent<Engine::UI::Button>();
    button->onClick.AddListener(std::move(onClick));
    return button;
}

} // namespace Scenes
