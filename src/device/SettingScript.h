#pragma once
// The settings panel: switches for music and sound effects, and the way
// back to the sign-in screen (which forgets everything stored). The
// pictures show the stored settings each time the panel opens or a switch
// is pressed. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/Toggle.h"

namespace DravenuPlugin {

class SettingScript : public Engine::Component {
public:
    static inline Engine::InstanceSlot<SettingScript> Instance{"SettingScript"};

    // ---- Set by the scene.
    Engine::GameObject* SettingPanel = nullptr;
    Engine::UI::Image* SoundON = nullptr;
    Engine::UI::Image* SoundOFF = nullptr;
    Engine::UI::Image* MusicON = nullptr;
    Engine::UI::Image* MusicOFF = nullptr;
    Engine::UI::Toggle* MusicToggle = nullptr;

    void Awake() override;
    void OnDestroy() override;

    // Refreshes both switches, then shows the panel.
    void ShowSettingUI();
    // With `isChange`, flips the sound setting first; then SoundON is opaque
    // and SoundOFF clear while effects are on, the reverse while off.
    void SFXButtons(bool isChange);
    // With `isChange`, flips the music setting first; then the toggle is on
    // while music is not muted, and MusicON is opaque and MusicOFF clear
    // while it is muted, the reverse while not.
    void MusicButtons(bool isChange);
    void CloseSettingUI();
    // Deletes every stored key (settings included), forgets the signed-in
    // player (UserDetail) and loads "MainScene".
    void LoginBtn();
};

} // namespace DravenuPlugin
