#pragma once
// The helpers every scene builder builds with: objects placed in the portrait
// reference space (1080 x 1920, origin bottom-left, y up) with their
// pictures, labels and buttons. Every function that makes an object takes
// the same first four arguments, in this order: its name, its parent, where
// its centre sits in the parent's space, and its size. Main thread only, as
// every scene builder.

#include <cstddef>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Notification.h"
#include "engine/core/Vector.h"
#include "engine/core/ui/Button.h"
#include "engine/core/ui/Forward.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/RichText.h"
#include "engine/core/ui/Text.h"

namespace Scenes {

// Dark text on the light pictures (cards, panels, yellow buttons).
inline constexpr Engine::Color kBrown{0.357f, 0.204f, 0.082f, 1.0f};
// Figures on the dark pictures (balances, amounts, captions).
inline constexpr Engine::Color kGold{1.0f, 0.85f, 0.3f, 1.0f};

// The name of member `index` of the list field `field`: "<field>/<index>".
std::string Indexed(const char* field, size_t index);

// ---- Objects.
// An object whose pivot (centre) sits at `centre` in its parent's space.
Engine::GameObject* Place(std::string name, Engine::GameObject* parent, Engine::Vector2 centre, Engine::Vector2 size);
// A root for a screen whose children are placed in screen pixels: pivot at
// its bottom-left corner, on the screen's origin, the size of the screen.
Engine::GameObject* ScreenRoot(std::string name, Engine::GameObject* parent);
// `object`, made inactive: for panels and labels that show later.
Engine::GameObject* Hidden(Engine::GameObject* object);

// ---- Pictures and labels.
// A new object with an Image of `sprite` (a picture in assets/, without
// ".svg"; empty for a plain rectangle of `color`).
Engine::UI::Image* Picture(std::string name, Engine::GameObject* parent, Engine::Vector2 centre, Engine::Vector2 size,
                           std::string sprite, Engine::Color color = Engine::Color::White());
// A new object with a bold Text label.
Engine::UI::Text* Label(std::string name, Engine::GameObject* parent, Engine::Vector2 centre, Engine::Vector2 size,
                        std::string text, int fontSize, Engine::Color color = Engine::Color::White(),
                        Engine::UI::TextAnchor alignment = Engine::UI::TextAnchor::MiddleCenter);
// A new object with a bold label that reads markup (<b>, <color=...>,
// <size=N>); `text` may be empty for one its component fills in later.
Engine::UI::RichText* RichLabel(std::string name, Engine::GameObject* parent, Engine::Vector2 centre,
                                Engine::Vector2 size, std::string text, int fontSize,
                                Engine::Color color = Engine::Color::White());
// An Image of `sprite` on an existing object.
Engine::UI::Image* AddImage(Engine::GameObject* object, std::string sprite,
                            Engine::Color color = Engine::Color::White());
// A Text label on an existing object.
Engine::UI::Text* AddText(Engine::GameObject* object, std::string text, int fontSize,
                          Engine::Color color = Engine::Color::White(), bool bold = true);

// ---- Buttons.
// A new object with a picture and a Button calling `onClick` (an empty
// callback makes a button whose listeners are added later). An empty
// `sprite` makes a button without a picture of its own: its children draw it.
Engine::UI::Button* AddButton(std::string name, Engine::GameObject* parent, Engine::Vector2 centre,
                              Engine::Vector2 size, std::string sprite, Engine::Callback<> onClick);
// A Button calling `onClick` on an existing object, after the components it
// already has. An empty callback makes a veil: it takes presses and does
// nothing, so that nothing under it is pressed through.
Engine::UI::Button* AddClick(Engine::GameObject* object, Engine::Callback<> onClick);
// A full-screen layer tinted `dim` that takes the presses meant for what lies
// below it, as a modal panel does; for a parent placed in screen pixels.
Engine::GameObject* ModalLayer(std::string name, Engine::GameObject* parent, Engine::Color dim);

// ---- Lists.
// A list that shows `rowsShown` rows of `rowHeight` at a time, `width` wide,
// and scrolls: copies of `rowTemplate` hang from the container
// `containerName` at the list's top. The list and its scroll area are one
// object, `name`.
struct ScrollingList {
    Engine::GameObject* container = nullptr;
    Engine::UI::ScrollRect* scroll = nullptr;
    Engine::UI::ListView* list = nullptr;
};
ScrollingList AddScrollingList(std::string name, Engine::GameObject* parent, Engine::Vector2 centre, float width,
                               std::string containerName, Engine::GameObject* rowTemplate, float rowHeight,
                               int rowsShown);

// ---- Callbacks for buttons.
// A call of `method` on `component` with `args` while the component lives.
template <class Owner, class... Args>
Engine::Callback<> On(Owner* component, void (Owner::*method)(Args...), Args... args)
{
    return Engine::Callback<>(component->Lifetime(), [component, method, args...] { (component->*method)(args...); });
}

// A call of `method` on the class's live instance, looked up at the press:
// for a button made before the object it operates, or in another scene.
template <class Screen>
Engine::Callback<> OnInstance(void (Screen::*method)())
{
    return [method] {
        if (Screen* screen = Screen::Instance.Get())
            (screen->*method)();
    };
}

} // namespace Scenes
