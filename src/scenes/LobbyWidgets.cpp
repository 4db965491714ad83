/*
 * Assembles the lobby's compound widgets from scene kit calls: an object is placed first, then its
 * picture, caption and press handling are added to it or to a child. Each builder returns the
 * component or objects the caller goes on to configure. Nothing is kept here between calls.
 */
#include "scenes/LobbyWidgets.h"

#include "engine/core/GameObject.h"
#include "engine/core/ui/Button.h"
#include "engine/core/ui/Image.h"
#include "scenes/SceneKit.h"

namespace Scenes {

namespace {

// Captions stay legible on their button: dark brown on the light yellow one,
// white on the others.
Engine::Color CaptionColour(const std::string& sprite)
{
    return sprite == "button_yellow" ? kBrown : Engine::Color::White();
}

} // namespace

Engine::UI::Button* TextButton(std::string name, Engine::GameObject* parent, Engine::Vector2 centre,
                               Engine::Vector2 size, std::string sprite, std::string text, int fontSize,
                               Engine::Callback<> onClick)
{
    Engine::GameObject* object = Place(std::move(name), parent, centre, size);
    // Picked before the sprite name is moved into the image; read afterwards, "button_yellow"
    // could be gone and the caption would turn white.
    const Engine::Color colour = CaptionColour(sprite);
    if (!sprite.empty())
        AddImage(object, std::move(sprite));
    if (!text.empty())
        AddText(object, std::move(text), fontSize, colour);
    return AddClick(object, std::move(onClick));
}

Engine::UI::Button* CaptionButton(std::string name, Engine::GameObject* parent, Engine::Vector2 centre,
                                  Engine::Vector2 size, std::string sprite, std::string text, int fontSize,
                                  Engine::Callback<> onClick)
{
    const Engine::Color colour = CaptionColour(sprite);
    auto* button = AddButton(name, parent, centre, size, std::move(sprite), std::move(onClick));
    // A 400 x 120 button gets a 380 x 90 caption box reaching from 37 below the centre to 53 above
    // it, so 7 px stay free at the top and 23 at the bottom.
    Label(name + "/label", button->gameObject(), {0, 8}, {size.x - 20, size.y - 30}, std::move(text), fontSize, colour);
    return button;
}

Engine::UI::InputField* AddInput(std::string name, Engine::GameObject* parent, Engine::Vector2 centre,
                                 Engine::Vector2 size, std::string placeholder, Engine::UI::ContentType type, int limit)
{
    Engine::GameObject* object = Place(std::move(name), parent, centre, size);
    AddImage(object, "input_field");
    auto* field = object->AddComponent<Engine::UI::InputField>();
    field->placeholder = std::move(placeholder);
    field->contentType = type;
    field->characterLimit = limit;
    return field;
}

VeiledCard AddVeiledCard(std::string name, Engine::GameObject* parent, Engine::Vector2 centre, std::string cardName,
                         Engine::Vector2 cardSize)
{
    VeiledCard parts;
    parts.panel = Place(std::move(name), parent, centre, {1080, 1920});
    AddImage(parts.panel, "wait_overlay");
    AddClick(parts.panel, {});
    // The card hangs from the panel, so hiding the panel hides both, and {0, 0} is the panel's
    // middle because Place leaves the pivot at the centre.
    parts.card = Picture(std::move(cardName), parts.panel, {0, 0}, cardSize, "panel")->gameObject();
    return parts;
}

} // namespace Scenes
