/*
 * Registers the shared instance on Awake, and in Start makes a running copy of the scene's sound
 * resource; with no resource it logs a line and stops.
 */
#include "device/MainManager.h"

#include "engine/base/Log.h"

namespace DravenuPlugin {

void MainManager::Awake() { Instance.Set(this); }

void MainManager::OnDestroy() { Instance.ClearIf(this); }

void MainManager::Start()
{
    if (SoundManagerResource == nullptr) {
        Engine::Log::Line("MainManager: no SoundManager resource in the scene");
        return;
    }
    Engine::GameObject* copy = Engine::Instantiate(SoundManagerResource);
    if (copy == nullptr)
        return;
    copy->SetName("SoundManager");
    // The resource is kept inactive, so the copy has to be switched on here.
    copy->SetActive(true);
}

} // namespace DravenuPlugin
