/*
 * Plays music on `AudioSource` and effects on `OtherAudioSource`, asking SoundSettings before each
 * effect starts. PlaySound hands an effect to the CRPlaySound coroutine, which keeps the overlap
 * count in the shared Sound object. PlayClockSound skips that count and sets the effects channel's
 * own clip and loop flag, which StopClockSound then stops.
 */
#include "device/UtilitySound.h"

#include "device/SoundSettings.h"
#include "engine/base/Log.h"
#include "state/UtilityModel.h"

namespace DravenuPlugin {

void UtilitySound::Awake() { Instance.Set(this); }

void UtilitySound::OnDestroy() { Instance.ClearIf(this); }

void UtilitySound::Start()
{
    if (!ismusic)
        return;
    // The mute state is set before any background clip starts, so muted music is not heard
    // briefly. If the channel already holds the background clip, PlayMusic returns early and the
    // Play inside SetMusic is what starts it.
    SetMusic(SoundSettings::Music());
    PlayMusic(Background, true);
}

void UtilitySound::SetMusic(bool isMuted)
{
    if (AudioSource == nullptr)
        return;
    AudioSource->mute = isMuted;
    if (!isMuted)
        AudioSource->Play();
}

void UtilitySound::PlayMusic(const SoundRef& music, bool loop)
{
    if (AudioSource == nullptr || !music || !music->clip)
        return;
    // The comparison is by name, and a match also leaves the loop flag as it was.
    if (AudioSource->clip && AudioSource->clip->name() == music->clip->name())
        return;
    AudioSource->clip = music->clip;
    AudioSource->loop = loop;
    AudioSource->Play();
}

void UtilitySound::PlaySound(const SoundRef& sound, bool autoScaleVolume, float maxVolumeScale)
{
    if (!SoundSettings::Sound())
        return;
    StartCoroutine(CRPlaySound(sound, autoScaleVolume, maxVolumeScale));
}

// `sound` is taken by value because the routine goes on after the caller has returned; a reference
// could dangle across the wait.
Engine::Routine UtilitySound::CRPlaySound(SoundRef sound, bool autoScaleVolume, float maxVolumeScale)
{
    if (!sound || !sound->clip || OtherAudioSource == nullptr) {
        Engine::Log::Line("UtilitySound: an effect without a clip or channel was not played");
        co_return;
    }
    // An effect over the limit is dropped, not queued.
    if (sound->simultaneousPlayCount >= maxSimultaneousSounds)
        co_return;
    ++sound->simultaneousPlayCount;
    float volume = maxVolumeScale;
    // The count already includes this copy, so the divisor is at least 1: a third overlapping copy
    // with a scale of 1.0 plays at about 0.33. Copies already playing keep their volume.
    if (autoScaleVolume)
        volume /= static_cast<float>(sound->simultaneousPlayCount);
    Engine::Log::Line("Sound Clip Name " + sound->clip->name());
    OtherAudioSource->PlayOneShot(sound->clip, volume);
    // The count is freed before the clip ends, so the tail of one copy does
    // not hold back the next burst.
    co_await Engine::WaitForSeconds(0.7 * sound->clip->length());
    --sound->simultaneousPlayCount;
}

void UtilitySound::PlayClockSound(const SoundRef& sound, bool isLoop)
{
    if (!SoundSettings::Sound() || OtherAudioSource == nullptr || !sound)
        return;
    OtherAudioSource->clip = sound->clip;
    OtherAudioSource->loop = isLoop;
    OtherAudioSource->Play();
}

// Not gated by the sound setting, so a loop started before sound was switched off can still be
// stopped.
void UtilitySound::StopClockSound()
{
    if (OtherAudioSource != nullptr)
        OtherAudioSource->Stop();
}

void UtilitySound::ToggleSound() { UtilityModel::SetSound(!SoundSettings::Sound()); }

void UtilitySound::ToggleMusic()
{
    // The stored value is the muted state.
    bool muted = !SoundSettings::Music();
    UtilityModel::SetMusic(muted);
    SetMusic(muted);
}

void UtilitySound::ToggleVibration() { UtilityModel::SetVibration(!SoundSettings::Vibration()); }

void UtilitySound::addbetsound() { PlaySound(addbet, true, 1.0f); }
void UtilitySound::addchipsound() { PlaySound(addchip, true, 1.0f); }
void UtilitySound::VSsoundbtn() { PlaySound(VSsound, true, 1.0f); }
void UtilitySound::TigerRoarsound() { PlaySound(TigerRoar, true, 1.0f); }
void UtilitySound::DragonRoarsound() { PlaySound(DragonRoar, true, 1.0f); }
void UtilitySound::Cardflipsound() { PlaySound(Cardflip, true, 1.0f); }

void UtilitySound::SetVolume(float highvol)
{
    if (AudioSource != nullptr)
        AudioSource->volume = highvol;
    if (OtherAudioSource != nullptr)
        OtherAudioSource->volume = highvol;
}

} // namespace DravenuPlugin
