#pragma once

namespace Engine {
class GameObject;
}

namespace Scenes {

// The player tools of the game screen (statistics, my rounds, draw checks
// and the buttons that open them) on `screen`, the game screen's root.
// Call after the boards and before the overlays.
void BuildPlayerTools(Engine::GameObject* screen);

} // namespace Scenes
