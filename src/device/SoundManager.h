#pragma once
// Plays clips by name: background music, the countdown and any clip of its
// list. Reached through `instance`. Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/AudioClip.h"
#include "engine/core/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"

class SoundManager : public Engine::Cloneable<SoundManager> {
public:
    static inline Engine::InstanceSlot<SoundManager> instance{"SoundManager"};

    // ---- Set by the scene.
    std::vector<std::shared_ptr<const Engine::AudioClip>> _audioClips;
    std::shared_ptr<const Engine::AudioClip> backgroundMusic;
    std::shared_ptr<const Engine::AudioClip> countdonwnMusic;
    Engine::AudioSource* _audioSource = nullptr;
    Engine::AudioSource* backgroundAudio = nullptr;
    Engine::AudioSource* countdownAudio = nullptr;
    // False until the first frame: clips asked for while the scene is still
    // being built are not played.
    bool canPlaySound = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    // A copy's channels are the copies of the original's.
    void RemapReferences(const Engine::CloneMap& map) override;

    void PlayBackgroundMusic();
    void PlayCountdown();
    void StopBackgroundMusic();
    // When `canPlaySound`: the first clip named `clipName` (or the first
    // clip of the list when none is) goes on `_audioSource` and plays. An
    // empty list plays nothing.
    void PlayClip(std::string_view clipName);
    // The same choice of clip, put on `_audioSource` and stopped; not gated
    // by `canPlaySound`.
    void StopClip(std::string_view clipName);

private:
    std::shared_ptr<const Engine::AudioClip> ClipNamed(std::string_view clipName) const;
};
