#pragma once
// The lobby's home screen: the player's name and balance as stored by the
// sign-in, an endless picture animation, the way into the game and the
// log-out that forgets everything stored. Where the host behaves as
// Android the back key closes the topmost open panel, and on the bare home
// screen asks before quitting. Main thread only.

#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/Selectable.h"
#include "engine/core/ui/Text.h"

namespace LobbyScripts {

class HomeScript : public Engine::Component {
public:
    // A panel the back key closes, and the control whose press closes it
    // (so the panel's own closing runs). Without a control, or for a panel
    // that `asksWhenSignedOut` while nobody is signed in, the back key asks
    // before quitting instead.
    struct BackCloser {
        Engine::GameObject* panel = nullptr;
        Engine::UI::Selectable* close = nullptr;
        bool asksWhenSignedOut = false;
    };

    static inline Engine::InstanceSlot<HomeScript> Instance{"HomeScript"};

    // ---- Set by the scene.
    Engine::GameObject* HomePanel = nullptr;
    Engine::UI::Text* NameTxt = nullptr;
    Engine::UI::Text* Balance = nullptr;
    Engine::UI::Text* GuestName = nullptr;
    Engine::UI::Image* LobbyAnimpnel = nullptr;
    // The player's avatar picture (UserDetail::ProfileId into
    // AvatarSprites; the first one for an index outside the list).
    Engine::UI::Image* Avatar = nullptr;
    std::vector<std::string> AvatarSprites;
    // Sprite names shown one per rendered frame, in order, for ever.
    std::vector<std::string> Lobbyframe;
    // The panels the back key closes; the topmost open one (last in drawing
    // order) goes first.
    std::vector<BackCloser> BackClosers;
    // Asks before quitting; without it the back key quits at once.
    Engine::GameObject* QuitPanel = nullptr;

    void Awake() override;
    // Portrait orientation, the stored name and balance, and the animation.
    void Start() override;
    // The back key where the host behaves as Android: closes the topmost
    // open panel, else asks before quitting (QuitPanel), else quits.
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
    // The back key's step, whatever the host (Update calls it on Android).
    void Back();
    // The quit question: shows it, quits, or closes it and stays.
    void ShowQuitUI();
    void QuitGame();
    void CloseQuitUI();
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
    // The socket URL carries the player's game socket credential (query
    // parameter "token") in place of any the intent's URL carried.
    static std::map<std::string, std::string> GameLaunchExtras();

private:
    void ShowStoredUser();
    // The entry of the topmost open panel of BackClosers, or null.
    const BackCloser* TopmostOpenPanel() const;
    // Starts the game activity with GameLaunchExtras and shows the launch screen.
    void LaunchGame();
    Engine::Routine LobbyAnimation();

    // Play waits for a profile answer with a fresh socket credential.
    bool launchAfterRefresh = false;
};

} // namespace LobbyScripts
