/*
 * Gives the engine the build position, name and builder of each scene.
 */
#include "scenes/Scenes.h"

#include "engine/core/SceneManager.h"
#include "scenes/GameScene.h"
#include "scenes/LaunchScene.h"
#include "scenes/LobbyScene.h"

namespace Scenes {

void RegisterAll()
{
    Engine::SceneManager::RegisterScene(LaunchIndex, "Launch", BuildLaunch);
    // Both game scenes share one builder, so a lambda binds the build position that tells them
    // apart.
    Engine::SceneManager::RegisterScene(GameIndex, "Zorel", [] { BuildGameScene(GameIndex); });
    Engine::SceneManager::RegisterScene(JungleIndex, "ZorelJungle", [] { BuildGameScene(JungleIndex); });
    Engine::SceneManager::RegisterScene(LobbyIndex, "MainScene", BuildLobbyScene);
}

} // namespace Scenes
