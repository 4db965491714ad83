#pragma once
// The lobby's home screen: the player's name and balance as stored by the
// sign-in, an endless picture animation, the way into the game and the
// log-out that forgets everything stored. The back key quits where the
// host behaves as Android. Main thread only.

#include <map>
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
    // then the panel.
    void ShowHomeUI();
    // Opens the game "4" for the signed-in player the way the host
    // application would: a launch intent with the player's user id, the
    // balance service and the game socket, then the launch screen. The
    // game's exit comes back here. Without a signed-in player the sign-in
    // panel is shown instead. The argument is not used.
    void ZorelBtn(std::string stringScene);
    // Forgets the player and deletes every stored preference, shows the
    // sign-in panel and hides the home panel.
    void Logout();
    // Asks the web services for the signed-in player's details and
    // balances (profile) and shows what they answer. A player the server
    // no longer knows is signed out, with a toast saying so.
    void RefreshFromServer();
    // The answer of RefreshFromServer for the player `userId`; an answer
    // for a player who is no longer the signed-in one changes nothing.
    void OnProfileProcessed(int userId, std::string json);

    // The launch extras ZorelBtn gives the game for the signed-in player:
    // "userId", "url" and "socketUrl" (the current intent's addresses,
    // else those of the configured hosts) and "GameId" "4".
    static std::map<std::string, std::string> GameLaunchExtras();

private:
    void ShowStoredUser();
    Engine::Routine LobbyAnimation();
};

} // namespace LobbyScripts
