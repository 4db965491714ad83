/*
 * Routes panel clicks and switches to the current UtilitySound, or flips the stored setting
 * directly when there is none; a click is then silent.
 */
#include "device/SoundControls.h"

#include "device/SoundSettings.h"
#include "device/UtilitySound.h"
#include "engine/base/Log.h"
#include "state/UtilityModel.h"

namespace DravenuPlugin {

void SoundControls::ButtonClick()
{
    if (auto* sound = UtilitySound::Instance.Get())
        sound->ButtonClickSound();
}

void SoundControls::ToggleSound()
{
    if (auto* sound = UtilitySound::Instance.Get()) {
        sound->ToggleSound();
        // Leaving here keeps the fallback below from flipping the setting as well.
        return;
    }
    UtilityModel::SetSound(!SoundSettings::Sound());
}

void SoundControls::ToggleMusic()
{
    if (auto* sound = UtilitySound::Instance.Get()) {
        sound->ToggleMusic();
        return;
    }
    Engine::Log::Line("UtilitySound.Instance is absent; the music setting changes without a channel");
    // Music() holds the muted state, and SetMusic takes the same sense, so negating it is enough.
    UtilityModel::SetMusic(!SoundSettings::Music());
}

} // namespace DravenuPlugin
