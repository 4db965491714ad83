/*
 * Drives an overlay panel, its two sound switches and two bell animations. Start refreshes the
 * switch pictures and launches one endless coroutine per bell. The panel button refreshes the
 * pictures again before showing the panel, so they match the settings at that moment. The shop and
 * rules buttons close the overlay before handing over to the other screen.
 */
#include "lobby/PlayingScript.h"

#include "device/SoundControls.h"
#include "engine/base/Log.h"
#include "lobby/RulesScript.h"
#include "lobby/ShopScript.h"
#include "state/UtilityModel.h"

namespace LobbyScripts {

void PlayingScript::Awake() { Instance.Set(this); }

void PlayingScript::OnDestroy() { Instance.ClearIf(this); }

void PlayingScript::Start()
{
    SFXButtons(false);
    MusicButtons(false);
    StartCoroutine(BellRoutine(LeftBellImag, 0.025));
    StartCoroutine(BellRoutine(RightBellImag, 0.015));
}

Engine::Routine PlayingScript::BellRoutine(Engine::WeakRef<Engine::UI::Image> bell, double initialWait)
{
    for (;;) {
        // A zero wait still lasts until the next frame, so an empty picture
        // list restarts once per frame and never spins.
        co_await Engine::WaitForSeconds(initialWait);
        initialWait = 0.0;
        // Four pictures make a round of about 0.4 s, plus the frame taken by the zero wait above.
        for (size_t i = 0; i < BellAnimation.size(); ++i) {
            // The image is looked up again at each step, since it may be destroyed during a wait;
            // the steps then go on without drawing.
            if (auto* image = bell.Get())
                image->sprite = BellAnimation[i];
            co_await Engine::WaitForSeconds(0.1);
        }
    }
}

void PlayingScript::Hide()
{
    if (LobbyPanel != nullptr)
        LobbyPanel->SetActive(false);
}

void PlayingScript::LobbyBtn()
{
    if (LobbyPanel == nullptr)
        return;
    if (LobbyPanel->activeSelf()) {
        LobbyPanel->SetActive(false);
        return;
    }
    SFXButtons(false);
    MusicButtons(false);
    LobbyPanel->SetActive(true);
}

void PlayingScript::ShopBtn()
{
    Hide();
    if (auto* shop = ShopScript::Instance.Get())
        shop->ShowShopUI();
    else
        Engine::Log::Line("ShopScript.Instance is absent");
}

void PlayingScript::RulesBtn()
{
    Hide();
    if (auto* rules = RulesScript::Instance.Get())
        rules->ShowRulesUI();
    else
        Engine::Log::Line("RulesScript.Instance is absent");
}

void PlayingScript::SFXButtons(bool isChange)
{
    // Start and LobbyBtn pass false, to redraw the picture without a click or a flip. The flip
    // comes before the redraw so that the picture shows the new state.
    if (isChange) {
        DravenuPlugin::SoundControls::ButtonClick();
        DravenuPlugin::SoundControls::ToggleSound();
    }
    if (SoundImg != nullptr)
        SoundImg->sprite = UtilityModel::GetSound() ? SoundON : SoundOFF;
}

void PlayingScript::MusicButtons(bool isChange)
{
    if (isChange)
        DravenuPlugin::SoundControls::ToggleMusic();
    // The stored music value is the muted state.
    if (MusicImg != nullptr)
        MusicImg->sprite = UtilityModel::GetMusic() ? MusicON : MusicOFF;
}

} // namespace LobbyScripts
