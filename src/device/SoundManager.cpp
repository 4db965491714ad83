/*
 * Puts clips on three audio channels and starts or stops them, leaving a null channel alone.
 * PlayClip and StopClip both choose through ClipNamed and assign the result to `_audioSource`, so
 * the later call replaces the clip of the earlier one. Awake puts the object in `instance` for
 * other code to reach, and PlayClip does nothing until `canPlaySound` is set, which Start does.
 */
#include "device/SoundManager.h"

#include "engine/base/Log.h"

void SoundManager::Awake() { instance.Set(this); }

void SoundManager::Start() { canPlaySound = true; }

void SoundManager::OnDestroy() { instance.ClearIf(this); }

void SoundManager::RemapReferences(const Engine::CloneMap& map)
{
    _audioSource = map(_audioSource);
    backgroundAudio = map(backgroundAudio);
    countdownAudio = map(countdownAudio);
}

void SoundManager::PlayBackgroundMusic()
{
    if (backgroundAudio == nullptr)
        return;
    backgroundAudio->clip = backgroundMusic;
    backgroundAudio->Play();
}

void SoundManager::PlayCountdown()
{
    if (countdownAudio == nullptr)
        return;
    countdownAudio->clip = countdonwnMusic;
    countdownAudio->Play();
}

void SoundManager::StopBackgroundMusic()
{
    if (backgroundAudio != nullptr)
        backgroundAudio->Stop();
}

std::shared_ptr<const Engine::AudioClip> SoundManager::ClipNamed(std::string_view clipName) const
{
    for (const auto& clip : _audioClips) {
        if (clip && clip->name() == clipName)
            return clip;
    }
    // A name that matches nothing falls back to the first clip.
    if (_audioClips.empty()) {
        Engine::Log::Line("SoundManager: no clips to play");
        return nullptr;
    }
    // The first entry can itself be null, since the loop above only skips null entries. That is
    // why the callers test the result even when the list is not empty.
    return _audioClips.front();
}

void SoundManager::PlayClip(std::string_view clipName)
{
    if (!canPlaySound || _audioSource == nullptr)
        return;
    auto clip = ClipNamed(clipName);
    if (!clip)
        return;
    _audioSource->clip = std::move(clip);
    _audioSource->Play();
}

void SoundManager::StopClip(std::string_view clipName)
{
    if (_audioSource == nullptr)
        return;
    auto clip = ClipNamed(clipName);
    if (!clip)
        return;
    _audioSource->clip = std::move(clip);
    _audioSource->Stop();
}
