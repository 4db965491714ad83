#pragma once
// The password-reset panel: asks the account server for a one-time
// password, then sets the new password with it. Main thread only.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/ui/InputField.h"

namespace LobbyScripts {

class ForgetPasswordScript : public Engine::Component {
public:
    static inline Engine::InstanceSlot<ForgetPasswordScript> Instance{"ForgetPasswordScript"};

    // The two addresses, shared by every instance; set when one is created.
    static inline std::string OTPURL;
    static inline std::string ResetPwdURL;

    // ---- Set by the scene.
    Engine::GameObject* ForgetPasswordPanel = nullptr;
    Engine::UI::InputField* EmailId = nullptr;
    // Shown to the player only; the re-entered password is what is sent.
    Engine::UI::InputField* Password = nullptr;
    Engine::UI::InputField* ReEnterPassword = nullptr;
    Engine::UI::InputField* OTP = nullptr;

    void Awake() override;
    void OnDestroy() override;

    void ShowForgetPasswordUI();
    void CloseForgetPasswordUI();
    // Asks for a one-time password when the e-mail holds text.
    void SendOTPBtn();
    // Sends e-mail, OTP and the re-entered password when e-mail and OTP both
    // hold text and the two passwords agree (a toast says when they do
    // not); an accepted reset closes the panel.
    void OkBtn();

private:
    void OnResetCodeSent(std::string message);
    void OnPasswordReset();
};

} // namespace LobbyScripts
