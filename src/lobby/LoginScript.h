#pragma once
// The sign-in panel: sign-in by e-mail and password against the account
// server, sign-in against the accounts remembered on this device (the
// session data file), guest play and sign-out; and the answer handlers of
// the web-services sign-ins, the only writers of UserDetail's identity.
// The password is never stored in the preferences or written to the log.
// Main thread only.

#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/ui/InputField.h"
#include "engine/core/ui/Text.h"
#include "lobby/net/WebRequestHandler.h"

namespace LobbyScripts {

class LoginScript : public Engine::Component {
public:
    static inline Engine::InstanceSlot<LoginScript> Instance{"LoginScript"};

    // ---- Set by the scene.
    Engine::GameObject* LoginPanel = nullptr;
    Engine::UI::InputField* EmailId = nullptr;
    Engine::UI::InputField* Mobile = nullptr;
    Engine::UI::InputField* Password = nullptr;
    // The error line; its wording belongs to the layout, it is only shown
    // or hidden.
    Engine::UI::Text* _errorMsg = nullptr;
    // A short line of what just happened (a verified e-mail); may be null.
    Engine::UI::Text* _infoMsg = nullptr;

    // ---- Remembered sign-ins, filled by SessionXMLScript: accounts and
    // verifiers in file order, and the table from account to verifier.
    std::vector<std::string> _emailId;
    std::vector<std::string> _pwd;
    std::map<std::string, std::string> _completedata;
    // 1 when the last offline sign-in matched, else 0.
    int _flag = 0;

    void Awake() override;
    // A player who signed in on an earlier run and did not log out starts
    // at home, with the balances asked of the server again.
    void Start() override;
    void OnDestroy() override;

    // Sends the account server's sign-in when e-mail or password holds text.
    void LoginBtn_New();
    // Signs in against the remembered accounts (Mobile + Password).
    void LoginBtn();
    // Asks the web services for this device's guest player; its answer
    // signs the guest in and shows home (OnGuestRequestProcessed).
    void PlayGuestBtn();
    // Forgets the player (UserDetail and every preference but the
    // settings), empties both fields and shows the panel.
    void LogOut();
    void ForgetPasswordBtn();
    void LoginScreenBtn();
    void CloseUI() {}
    // Hides the panel and the error line.
    void ShowLoginUI();
    // Empties e-mail and password and shows the error line.
    void LoginError();

    // The web-services sign-in answer: a true status stores the identity in
    // UserDetail and shows the home screen.
    void OnLoginRequestProcessed(std::string json, bool success);
    // The web-services guest sign-in answer: a true status signs the guest
    // in (UserDetail, "GuestData", "email" = the guest address) and shows
    // home; a refusal or a failed transfer is shown as a toast.
    void OnGuestRequestProcessed(std::string json, bool success);
    // Sends the guest sign-in with this device's id, unless one is on its way.
    void RequestGuestIdentity();

private:
    // The account server accepted the sign-in (preferences already stored).
    void OnLoginAccepted(Com::Kolvar::WebUtils::WebRequestHandler::user user);
    void OnLoginRefused(std::string message);
    // A new account's e-mail was verified: back to this panel, e-mail filled.
    void OnEmailVerified(std::string email, std::string message);
    void SetErrorVisible(bool visible);
    void SetInfo(std::string text);

    std::string LoginURL;
    bool guestRequestPending = false;
};

} // namespace LobbyScripts
