/*
 * Drives a password reset in two steps: SendOTPBtn requests a code for the e-mail, and OkBtn sends
 * that code with the new password. The outcome arrives through the FormAnswers events, which Awake
 * joins and OnDestroy leaves. Both buttons read the input fields when pressed, so the e-mail must
 * still be filled in at the second step.
 */
#include "lobby/ForgetPasswordScript.h"

#include "device/AndroidToastMsg.h"
#include "engine/base/Log.h"
#include "lobby/net/FormAnswers.h"
#include "lobby/net/ServiceUrls.h"
#include "lobby/net/WebRequestHandler.h"

namespace LobbyScripts {

using Com::Kolvar::WebUtils::FormAnswers;
using Com::Kolvar::WebUtils::WebRequestHandler;

namespace {

// A field that is not set reads as empty text, so the empty checks in the button handlers cover it
// too.
std::string TextOf(const Engine::UI::InputField* field) { return field != nullptr ? field->text() : std::string(); }

WebRequestHandler* Client()
{
    auto* client = WebRequestHandler::instance.Get();
    if (client == nullptr)
        Engine::Log::Line("ForgetPasswordScript: WebRequestHandler.instance is absent");
    return client;
}

} // namespace

void ForgetPasswordScript::Awake()
{
    Instance.Set(this);
    OTPURL = ServiceUrls::ForgotPasswordURL();
    ResetPwdURL = ServiceUrls::ResetPwdURL();
    FormAnswers::PasswordReset += Engine::Bind(this, &ForgetPasswordScript::OnPasswordReset);
    FormAnswers::ResetCodeSent += Engine::Bind(this, &ForgetPasswordScript::OnResetCodeSent);
}

void ForgetPasswordScript::OnDestroy()
{
    // Bind is built again from the same object and method to find the handler added in Awake.
    // Without the removal, the shared events would keep a handler for a destroyed panel.
    FormAnswers::PasswordReset -= Engine::Bind(this, &ForgetPasswordScript::OnPasswordReset);
    FormAnswers::ResetCodeSent -= Engine::Bind(this, &ForgetPasswordScript::OnResetCodeSent);
    Instance.ClearIf(this);
}

void ForgetPasswordScript::ShowForgetPasswordUI()
{
    if (ForgetPasswordPanel != nullptr)
        ForgetPasswordPanel->SetActive(true);
}

void ForgetPasswordScript::CloseForgetPasswordUI()
{
    if (ForgetPasswordPanel != nullptr)
        ForgetPasswordPanel->SetActive(false);
}

void ForgetPasswordScript::SendOTPBtn()
{
    if (TextOf(EmailId).empty())
        return;
    if (auto* client = Client())
        client->GetOTPAPI(OTPURL, TextOf(EmailId));
}

void ForgetPasswordScript::OkBtn()
{
    if (TextOf(EmailId).empty() || TextOf(OTP).empty())
        return;
    if (TextOf(Password) != TextOf(ReEnterPassword)) {
        AndroidToastMsg::ShowAndroidToastMessage("The passwords do not match");
        return;
    }
    if (auto* client = Client())
        client->ResetPasswordAPI(ResetPwdURL, TextOf(EmailId), TextOf(OTP), TextOf(ReEnterPassword));
}

void ForgetPasswordScript::OnResetCodeSent(std::string message) { AndroidToastMsg::ShowAndroidToastMessage(message); }

void ForgetPasswordScript::OnPasswordReset()
{
    // The panel closes only on this event, so until a reset is accepted it stays open for another
    // try.
    CloseForgetPasswordUI();
    AndroidToastMsg::ShowAndroidToastMessage("Your password was changed; sign in with the new one");
}

} // namespace LobbyScripts
