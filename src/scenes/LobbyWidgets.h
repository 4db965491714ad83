#pragma once
// The lobby's own widgets, built from the scene kit and shared by its home
// screen, sign-in and wallet panels: buttons with a caption, input fields
// and full-screen panels with a card. Same argument order as the kit: name,
// parent, centre, size, then what the widget shows. Main thread only.

#include <string>

#include "engine/core/Notification.h"
#include "engine/core/Vector.h"
#include "engine/core/ui/Forward.h"
#include "engine/core/ui/InputField.h"

namespace Engine {
class GameObject;
}

namespace Scenes {

// A button whose caption is drawn on the button's own object (the home
// screen, the sign-in and the small panels). An empty `sprite` leaves the
// picture to the button's children; an empty `text` makes no caption.
Engine::UI::Button* TextButton(std::string name, Engine::GameObject* parent, Engine::Vector2 centre,
                               Engine::Vector2 size, std::string sprite, std::string text, int fontSize,
                               Engine::Callback<> onClick);
// A button whose caption sits on a child "<name>/label", raised 8 px onto the
// face of the button picture and kept clear of its rim (the wallet panels).
Engine::UI::Button* CaptionButton(std::string name, Engine::GameObject* parent, Engine::Vector2 centre,
                                  Engine::Vector2 size, std::string sprite, std::string text, int fontSize,
                                  Engine::Callback<> onClick);
// A one-line input field on its frame; `limit` counts code points (0 = none).
Engine::UI::InputField* AddInput(std::string name, Engine::GameObject* parent, Engine::Vector2 centre,
                                 Engine::Vector2 size, std::string placeholder,
                                 Engine::UI::ContentType type = Engine::UI::ContentType::Standard, int limit = 0);

// A full-screen veil that takes every press not meant for its own controls,
// so that nothing under it is pressed through, with a framed card named
// `cardName` in its middle. Both stay active; the caller hides the panel.
struct VeiledCard {
    Engine::GameObject* panel = nullptr;
    Engine::GameObject* card = nullptr;
};
VeiledCard AddVeiledCard(std::string name, Engine::GameObject* parent, Engine::Vector2 centre, std::string cardName,
                         Engine::Vector2 cardSize);

} // namespace Scenes
