/*
 * Keeps the panel's pictures in step with the stored sound and music settings. The two button
 * methods serve both as press handlers (true: click, flip, redraw) and as plain refreshes (false),
 * which is how opening the panel uses them. Changes go through SoundControls, and the result is
 * read back from SoundSettings.
 */
#include "device/SettingScript.h"

#include "device/SoundControls.h"
#include "device/SoundSettings.h"
#include "engine/core/SceneManager.h"
#include "state/DBPlayerPrefs.h"
#include "state/UserDetail.h"
#include "state/UtilityModel.h"

namespace DravenuPlugin {

namespace {

// Changes the alpha alone: the tint is kept and the image's object stays active.
void SetOpaque(Engine::UI::Image* image, bool opaque)
{
    if (image != nullptr)
        image->color = image->color.WithAlpha(opaque ? 1.0f : 0.0f);
}

} // namespace

void SettingScript::Awake() { Instance.Set(this); }

void SettingScript::OnDestroy() { Instance.ClearIf(this); }

void SettingScript::ShowSettingUI()
{
    SFXButtons(false);
    MusicButtons(false);
    if (SettingPanel != nullptr)
        SettingPanel->SetActive(true);
}

void SettingScript::SFXButtons(bool isChange)
{
    if (isChange) {
        SoundControls::ButtonClick();
        SoundControls::ToggleSound();
    }
    // Read after the flip, so the pictures follow what was stored.
    bool on = SoundSettings::Sound();
    SetOpaque(SoundON, on);
    SetOpaque(SoundOFF, !on);
}

void SettingScript::MusicButtons(bool isChange)
{
    if (isChange) {
        SoundControls::ButtonClick();
        SoundControls::ToggleMusic();
    }
    // Music() is true while muted, the opposite sense to Sound(): true switches the toggle off and
    // makes MusicON opaque.
    bool muted = SoundSettings::Music();
    // Without notifying: the toggle's own press is what calls this.
    if (MusicToggle != nullptr)
        MusicToggle->SetIsOnWithoutNotify(!muted);
    SetOpaque(MusicON, muted);
    SetOpaque(MusicOFF, !muted);
}

void SettingScript::CloseSettingUI()
{
    SoundControls::ButtonClick();
    if (SettingPanel != nullptr)
        SettingPanel->SetActive(false);
}

void SettingScript::LoginBtn()
{
    SoundControls::ButtonClick();
    DBPlayerPrefs::DeleteAll();
    // A log-out too: the lobby that loads must not find the last player in
    // memory either.
    UserDetail::Clear();
    Engine::SceneManager::LoadScene("MainScene");
}

} // namespace DravenuPlugin
