#pragma once
// The lobby's sound service: background music on one channel, short effects
// on another, both following the player's settings (UtilityModel), which are
// read at each use so a change applies at once. Each scene that uses sound
// has its own service; the last one created is `Instance`.
//
// Overlapping copies of one effect are limited: a copy counts from its start
// until 70 % of its length has passed, at most `maxSimultaneousSounds` copies
// count at once, and the n-th overlapping copy plays at 1/n of the volume so
// a burst of clicks does not get louder. Main thread only.

#include <memory>

#include "engine/core/AudioClip.h"
#include "engine/core/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"

namespace DravenuPlugin {

class UtilitySound : public Engine::Component {
public:
    // One effect or piece of music and how many copies of it now count as
    // playing. Held by the service; routines reach it through a shared_ptr,
    // so a copy's count is freed even when the field is replaced.
    struct Sound {
        std::shared_ptr<const Engine::AudioClip> clip;
        int simultaneousPlayCount = 0;
    };
    using SoundRef = std::shared_ptr<Sound>;

    static inline Engine::InstanceSlot<UtilitySound> Instance{"UtilitySound"};

    // ---- Set by the scene.
    bool ismusic = false;
    int maxSimultaneousSounds = 10;
    SoundRef Background = std::make_shared<Sound>();
    SoundRef ButtonSound = std::make_shared<Sound>();
    SoundRef addbet = std::make_shared<Sound>();
    SoundRef addchip = std::make_shared<Sound>();
    SoundRef VSsound = std::make_shared<Sound>();
    SoundRef TigerRoar = std::make_shared<Sound>();
    SoundRef DragonRoar = std::make_shared<Sound>();
    SoundRef Cardflip = std::make_shared<Sound>();
    Engine::AudioSource* AudioSource = nullptr;      // the music channel
    Engine::AudioSource* OtherAudioSource = nullptr; // the effects channel

    void Awake() override;
    // With `ismusic`: applies the music setting and starts the background.
    void Start() override;
    void OnDestroy() override;

    // Mutes the music channel or, when not muted, also starts it playing.
    void SetMusic(bool isMuted);
    // Puts `music` on the music channel and plays it, unless the channel
    // holds a clip of the same name already.
    void PlayMusic(const SoundRef& music, bool loop);
    // When the sound setting is on, plays `sound` once on the effects
    // channel under the overlap rule above.
    void PlaySound(const SoundRef& sound, bool autoScaleVolume, float maxVolumeScale);
    // When the sound setting is on, puts `sound` on the effects channel
    // (looping `isLoop`) and plays it.
    void PlayClockSound(const SoundRef& sound, bool isLoop);
    void StopClockSound();

    // Each stores the inverse of its setting; ToggleMusic also applies it.
    void ToggleSound();
    void ToggleMusic();
    void ToggleVibration();

    // PlaySound of one effect, volume scaled, at most full volume.
    void addbetsound();
    void addchipsound();
    void VSsoundbtn();
    void TigerRoarsound();
    void DragonRoarsound();
    void Cardflipsound();
    // Kept silent on purpose: the lobby's buttons make no click.
    void ButtonClickSound() {}
    void SetMixer(bool /*isSet*/) {}
    // Sets the volume of both channels.
    void SetVolume(float highvol);

private:
    Engine::Routine CRPlaySound(SoundRef sound, bool autoScaleVolume, float maxVolumeScale);
};

} // namespace DravenuPlugin
