#pragma once
// The lobby's home screen: the player's name and balance as stored by the
// sign-in, an endless picture animation, the way into the game and the
// log-out that forgets everything stored. The back key quits where the
// host behaves as Android. Main thread only.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/Text.h"

namespace LobbyScripts {

class HomeScript : public Engine::Component {
public:
    static inline Engine::InstanceSlot<HomeScript> Instance{"HomeScript"};

    // ---- Set by the scene.
    Engine::GameObject* HomePanel = nullptr;
    Engine::UI::Text* NameTxt = nullptr;
    Engine::UI::Text* Balance = nullptr;
    Engine::UI::Text* GuestName = nullptr;
    Engine::UI::Image* LobbyAnimpnel = nullptr;
    // Sprite names shown one per rendered frame, in order, for ever.
    std::vector<std::string> Lobbyframe;

    void Awake() override;
    // Portrait orientation, the stored name and balance, and the animation.
    void Start() override;
    // Quits on the back key where the host behaves as Android.
    void Update() override;
    void OnDestroy() override;

    // Shows the stored "balance" (general number format) and "username",
    // then the panel. A run without a web-services identity yet asks for one
    // here (the guest sign-in with the device id), so the wallet screens
    // send a real user id.
    void ShowHomeUI();
    // Loads the game scene "Zorel"; the argument is not used.
    void ZorelBtn(std::string stringScene);
    // Deletes every stored preference, shows the sign-in panel and hides
    // the home panel.
    void Logout();

private:
    void ShowStoredUser();
    Engine::Routine LobbyAnimation();
};

} // namespace LobbyScripts
