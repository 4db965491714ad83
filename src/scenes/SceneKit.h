#pragma once
// Small helpers the scene builders share: objects placed in the portrait
// reference space (1080 x 1920, origin bottom-left, y up) with their
// pictures and labels.

#include <string>

#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Notification.h"
#include "engine/core/Vector.h"

namespace Engine::UI {
class Button;
class Image;
class Text;
} // namespace Engine::UI

namespace Scenes {

// An object whose pivot (centre) sits at `centre` in its parent's space.
Engine::GameObject* Place(std::string name, Engine::GameObject* parent, Engine::Vector2 centre, Engine::Vector2 size);
// An object with an Image of `sprite` (a picture in assets/, without ".svg").
Engine::UI::Image* AddImage(Engine::GameObject* object, std::string sprite,
                            Engine::Color color = Engine::Color::White());
// `object`, made inactive: for panels and labels that show later.
Engine::GameObject* Hidden(Engine::GameObject* object);
// A new object `name` with an Image of `sprite`.
Engine::UI::Image* Picture(std::string name, Engine::GameObject* parent, Engine::Vector2 centre, Engine::Vector2 size,
                           std::string sprite, Engine::Color color = Engine::Color::White());
// A new object `name` with a picture and a Button calling `onClick`.
Engine::UI::Button* AddButton(std::string name, Engine::GameObject* parent, Engine::Vector2 centre,
                              Engine::Vector2 size, std::string sprite, Engine::Callback<> onClick);
// An object with a Text label.
Engine::UI::Text* AddText(Engine::GameObject* object, std::string text, int fontSize,
                          Engine::Color color = Engine::Color::White(), bool bold = true);

} // namespace Scenes
