#pragma once

namespace Engine {
class GameObject;
}

namespace Scenes {

// Builds the lobby's profile, shop, safe, withdraw, rank and refer panels
// (all hidden) under `root`, with their controls and scripts wired.
void BuildLobbyPanels(Engine::GameObject* root);

} // namespace Scenes
