#pragma once
// The registration panel: sign-up with a one-time password sent by e-mail,
// then the e-mail verification with that password, a step of its own that
// says where the code went, can be closed, and closes on success. The message line is
// hidden when the screen is created and at each sign-up attempt; only a
// refusal makes it visible. Main thread only.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/ui/InputField.h"
#include "engine/core/ui/Text.h"

namespace LobbyScripts {

class RegisterScript : public Engine::Component {
public:
    static inline Engine::InstanceSlot<RegisterScript> Instance{"RegisterScript"};

    // ---- Set by the scene.
    Engine::GameObject* RegisterPanel = nullptr;
    Engine::GameObject* Register_btn = nullptr;
    Engine::GameObject* Otp_Verify = nullptr;
    Engine::UI::InputField* UserName = nullptr;
    // Shown to the player only; the re-entered password is what is sent.
    Engine::UI::InputField* Password = nullptr;
    Engine::UI::InputField* ReEnterPassword = nullptr;
    Engine::UI::InputField* MobileNo = nullptr;
    Engine::UI::InputField* EmailId = nullptr;
    Engine::UI::InputField* Referral_UserId = nullptr;
    Engine::UI::InputField* OTP = nullptr;
    Engine::UI::Text* ShowMessageText = nullptr;
    // The one-time-password step's own line: where the code went, or why
    // it was refused. May be null.
    Engine::UI::Text* OtpMessage = nullptr;

    // Registers, hides the message line and listens to `MobileNo` and to
    // the sign-up answers.
    void Awake() override;
    void OnDestroy() override;

    void ShowRegisterUI();
    void CloseRegisterUI();
    // Sends the sign-up when e-mail or OTP holds text and the two passwords
    // agree (otherwise the message line says they do not).
    void RegisterBtn_New();
    // Sends the e-mail verification with e-mail and OTP. A 200 answer
    // closes the step and the registration, back to the sign-in panel.
    void VerifyOTP();
    // Closes the one-time-password step, back to the registration form.
    void CloseOtpUI();
    // "Please Enter Number Only" on the message line unless `MobileNo` holds
    // decimal digits only (and at least one).
    void ValueChangeCheck();
    void ShowMessage(std::string MSG);

private:
    void OnSignUpAccepted(std::string message);
    void OnSignUpRefused(std::string message);
    void OnEmailVerified(std::string email, std::string message);
    void OnEmailRefused(std::string message);
    void SetMessageVisible(bool visible);

    std::string OTPURL;
    std::string RegisterURL;
};

} // namespace LobbyScripts
