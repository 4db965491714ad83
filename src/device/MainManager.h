#pragma once
// Brings the named-clip player into the scene: on its first frame it makes
// a copy of the "SoundManager" resource and names the copy "SoundManager".
// Main thread only.

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"

namespace DravenuPlugin {

class MainManager : public Engine::Component {
public:
    static inline Engine::InstanceSlot<MainManager> Instance{"MainManager"};

    // Set by the scene: the resource object to copy (kept inactive, so only
    // its copy runs). Nothing is made without one.
    const Engine::GameObject* SoundManagerResource = nullptr;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

} // namespace DravenuPlugin
