/*
 * Turns short calls into engine objects in two layers: Place makes a bare object with a position
 * and size, and the Add functions attach components to an object that already exists. Picture,
 * Label and AddButton chain the two. The functions share no state; what they return is the
 * caller's only handle for later changes, apart from the parent's own tree.
 */
#include "scenes/SceneKit.h"

#include "engine/core/ui/Button.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/ListView.h"
#include "engine/core/ui/RichText.h"
#include "engine/core/ui/ScrollRect.h"
#include "engine/core/ui/Selectable.h"
#include "engine/core/ui/Text.h"

namespace Scenes {

std::string Indexed(const char* field, size_t index) { return std::string(field) + "/" + std::to_string(index); }

Engine::GameObject* Place(std::string name, Engine::GameObject* parent, Engine::Vector2 centre, Engine::Vector2 size)
{
    auto* object = Engine::GameObject::Create(std::move(name), parent);
    object->transform().localPosition = {centre.x, centre.y, 0.0f};
    object->transform().size = size;
    return object;
}

Engine::GameObject* ScreenRoot(std::string name, Engine::GameObject* parent)
{
    Engine::GameObject* root = Engine::GameObject::Create(std::move(name), parent);
    // With the pivot in the corner, a child's centre reads as screen pixels: {540, 960} is the
    // middle of the screen. Under a centred pivot that same point would lie at the top right
    // corner.
    root->transform().pivot = {0.0f, 0.0f};
    root->transform().size = {1080.0f, 1920.0f};
    root->transform().SetPosition({0.0f, 0.0f, 0.0f});
    return root;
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

Engine::UI::Text* Label(std::string name, Engine::GameObject* parent, Engine::Vector2 centre, Engine::Vector2 size,
                        std::string text, int fontSize, Engine::Color color, Engine::UI::TextAnchor alignment)
{
    auto* label = AddText(Place(std::move(name), parent, centre, size), std::move(text), fontSize, color);
    // AddText takes no alignment, so it is set on the finished label here.
    label->alignment = alignment;
    return label;
}

Engine::UI::RichText* RichLabel(std::string name, Engine::GameObject* parent, Engine::Vector2 centre,
                                Engine::Vector2 size, std::string text, int fontSize, Engine::Color color)
{
    auto* label = Place(std::move(name), parent, centre, size)->AddComponent<Engine::UI::RichText>();
    label->text = std::move(text);
    label->fontSize = fontSize;
    label->color = color;
    label->bold = true;
    return label;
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

Engine::UI::Button* AddButton(std::string name, Engine::GameObject* parent, Engine::Vector2 centre,
                              Engine::Vector2 size, std::string sprite, Engine::Callback<> onClick)
{
    Engine::GameObject* object = Place(std::move(name), parent, centre, size);
    // AddImage with an empty sprite would draw a plain white rectangle behind the children, so no
    // Image is added at all.
    if (!sprite.empty())
        AddImage(object, std::move(sprite));
    return AddClick(object, std::move(onClick));
}

Engine::UI::Button* AddClick(Engine::GameObject* object, Engine::Callback<> onClick)
{
    auto* button = object->AddComponent<Engine::UI::Button>();
    button->onClick.Add(std::move(onClick));
    return button;
}

Engine::GameObject* ModalLayer(std::string name, Engine::GameObject* parent, Engine::Color dim)
{
    // The centre is given in screen pixels, so the parent needs a corner pivot such as
    // ScreenRoot's; under a centred one the layer would sit half a screen too far up and right.
    Engine::GameObject* layer = Place(std::move(name), parent, {540, 960}, {1080, 1920});
    AddImage(layer, "", dim);
    // A bare Selectable is enough to take the presses, as the layer has no action to call.
    layer->AddComponent<Engine::UI::Selectable>();
    return layer;
}

ScrollingList AddScrollingList(std::string name, Engine::GameObject* parent, Engine::Vector2 centre, float width,
                               std::string containerName, Engine::GameObject* rowTemplate, float rowHeight,
                               int rowsShown)
{
    const auto shown = static_cast<float>(rowsShown);
    ScrollingList parts;
    Engine::GameObject* view = Place(std::move(name), parent, centre, {width, rowHeight * shown});
    // Puts the container at the centre of the top row. With 5 rows of 100 the view is 500 high,
    // its top edge at 250, and the container lands at 100 * 4 * 0.5 = 200; with one row it is 0.
    // Its own height starts at zero.
    parts.container = Place(std::move(containerName), view, {0, rowHeight * (shown - 1) * 0.5f}, {width, 0});
    parts.scroll = view->AddComponent<Engine::UI::ScrollRect>();
    parts.scroll->content = parts.container;
    // The setup function holds references to this call's locals, so it must not be kept beyond the
    // call. It reads the container and scroll area, which therefore have to be filled in first;
    // parts.list is still null while it runs.
    parts.list = view->AddComponent<Engine::UI::ListView>([&](Engine::UI::ListView& v) {
        v.rowTemplate = rowTemplate;
        v.content = parts.container;
        v.scrollRect = parts.scroll;
        v.visibleRowCount = rowsShown;
        v.rowHeight = rowHeight;
    });
    return parts;
}

} // namespace Scenes
