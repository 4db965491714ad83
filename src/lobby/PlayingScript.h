#pragma once
// The in-game lobby overlay: opens the coin shop and the rules, switches
// sound effects and music, and rings two bells for as long as it exists.
// Main thread only.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/ui/Image.h"

namespace LobbyScripts {

class PlayingScript : public Engine::Component {
public:
    static inline Engine::InstanceSlot<PlayingScript> Instance{"PlayingScript"};

    // ---- Set by the scene.
    Engine::GameObject* LobbyPanel = nullptr;
    Engine::UI::Image* SoundImg = nullptr;
    Engine::UI::Image* MusicImg = nullptr;
    // Sprite names.
    std::string SoundON;
    std::string SoundOFF;
    std::string MusicON;
    std::string MusicOFF;
    std::vector<std::string> BellAnimation;
    Engine::UI::Image* LeftBellImag = nullptr;
    Engine::UI::Image* RightBellImag = nullptr;

    void Awake() override;
    // Refreshes both switch pictures and starts the bells (left after
    // 0.025 s, right after 0.015 s).
    void Start() override;
    void OnDestroy() override;

    // Opens the overlay (refreshing the pictures) or closes it.
    void LobbyBtn();
    void ShopBtn();
    void RulesBtn();
    // With `isChange`, a click and the sound setting flipped; then SoundImg
    // shows SoundON while effects are on, SoundOFF while off.
    void SFXButtons(bool isChange);
    // With `isChange`, the music setting flipped (no click); then MusicImg
    // shows MusicOFF while music plays (not muted), MusicON while muted.
    void MusicButtons(bool isChange);

private:
    // Each picture of BellAnimation for 0.1 s, for ever, after `initialWait`
    // the first time.
    Engine::Routine BellRoutine(Engine::WeakRef<Engine::UI::Image> bell, double initialWait);
    void Hide();
};

} // namespace LobbyScripts
