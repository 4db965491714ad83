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

    // ---- Remembered sign-ins, filled by SessionXMLScript: accounts and
    // verifiers in file order, and the table from account to verifier.
    std::vector<std::string> _emailId;
    std::vector<std::string> _pwd;
    std::map<std::string, std::string> _completedata;
    // 1 when the last offline sign-in matched, else 0.
    int _flag = 0;

    void Awake() override;
    void OnDestroy() override;

    // Sends the account server's sign-in when e-mail or password holds text.
    void LoginBtn_New();
    // Signs in against the remembered accounts (Mobile + Password).
    void LoginBtn();
    // Hides the panel and stores the configured guest address as "email";
    // sends nothing.
    void PlayGuestBtn();
    // Forgets "email", empties both fields and shows the panel.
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
    // The web-services guest sign-in answer, the same for a guest.
    void OnGuestRequestProcessed(std::string json, bool success);
    // Sends the guest sign-in with this device's id, at most once per screen
    // (again only after a request that failed to connect).
    void RequestGuestIdentity();

private:
    // The account server accepted the sign-in (preferences already stored).
    void OnLoginAccepted(std::string username);
    void SetErrorVisible(bool visible);

    std::string LoginURL;
    bool guestRequestPending = false;
    bool guestRequestAnswered = false;
};

} // namespace LobbyScripts
