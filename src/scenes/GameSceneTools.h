#pragma once

namespace Engine {
class GameObject;
}

namespace Scenes {

// The player tools of the game screen on `screen`, its root. The buttons
// (and the recorder) first, before the boards, so the boards' panels cover
// them; the panels after the boards and before the overlays.
void BuildPlayerToolButtons(Engine::GameObject* screen);
void BuildPlayerToolPanels(Engine::GameObject* screen);

} // namespace Scenes
