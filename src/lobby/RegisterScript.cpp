/*
 * Runs sign-up as two requests: RegisterBtn_New sends the form, and after its acceptance VerifyOTP
 * sends the code together with the address still held in the e-mail field. Neither call gets a
 * result back here; the outcome arrives through the FormAnswers events joined in Awake and left in
 * OnDestroy, and those handlers switch the panels. Fields, labels and panels are set by the scene
 * and may be null, so they are read and written behind null checks.
 */
#include "lobby/RegisterScript.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "lobby/net/FormAnswers.h"
#include "lobby/net/ServiceUrls.h"
#include "lobby/net/WebRequestHandler.h"

namespace LobbyScripts {

using Com::Kolvar::WebUtils::FormAnswers;
using Com::Kolvar::WebUtils::WebRequestHandler;

namespace {

// A missing field reads as empty text, as if the player had typed nothing.
std::string TextOf(const Engine::UI::InputField* field) { return field != nullptr ? field->text() : std::string(); }

void Show(Engine::GameObject* object, bool visible)
{
    if (object != nullptr)
        object->SetActive(visible);
}

bool IsDigitsOnly(const std::string& text)
{
    // all_of is true for an empty range, so emptiness is tested first: "0171" passes, "" and "+49"
    // fail.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u >= '0' && u <= '9';
    });
}

} // namespace

void RegisterScript::Awake()
{
    Instance.Set(this);
    // RegisterBtn_New sends to OTPURL and VerifyOTP to RegisterURL, so the sign-up address belongs
    // in the first and the e-mail check in the second.
    OTPURL = ServiceUrls::SignUpURL();
    RegisterURL = ServiceUrls::VerifyEmailURL();
    SetMessageVisible(false);
    // This listener is tied to Lifetime(), which is why OnDestroy has no removal for it. The
    // passed text is ignored; ValueChangeCheck reads the field itself.
    if (MobileNo != nullptr)
        MobileNo->onValueChanged +=
            Engine::Callback<std::string>(Lifetime(), [this](std::string) { ValueChangeCheck(); });
    FormAnswers::SignUpAccepted += Engine::Bind(this, &RegisterScript::OnSignUpAccepted);
    FormAnswers::SignUpRefused += Engine::Bind(this, &RegisterScript::OnSignUpRefused);
    FormAnswers::EmailVerified += Engine::Bind(this, &RegisterScript::OnEmailVerified);
    FormAnswers::EmailRefused += Engine::Bind(this, &RegisterScript::OnEmailRefused);
}

void RegisterScript::OnDestroy()
{
    // The events belong to FormAnswers, not to this object, so each one joined in Awake has to be
    // left here, or a later answer would call a destroyed component.
    FormAnswers::SignUpAccepted -= Engine::Bind(this, &RegisterScript::OnSignUpAccepted);
    FormAnswers::SignUpRefused -= Engine::Bind(this, &RegisterScript::OnSignUpRefused);
    FormAnswers::EmailVerified -= Engine::Bind(this, &RegisterScript::OnEmailVerified);
    FormAnswers::EmailRefused -= Engine::Bind(this, &RegisterScript::OnEmailRefused);
    Instance.ClearIf(this);
}

void RegisterScript::ShowRegisterUI() { Show(RegisterPanel, true); }

void RegisterScript::CloseRegisterUI() { Show(RegisterPanel, false); }

void RegisterScript::RegisterBtn_New()
{
    if (TextOf(EmailId).empty() && TextOf(OTP).empty())
        return;
    // NOTE: the re-entered password is the one sent; a typing slip in
    // either field would create an account nobody can sign in to.
    if (TextOf(Password) != TextOf(ReEnterPassword)) {
        SetMessageVisible(true);
        ShowMessage("The passwords do not match");
        return;
    }
    // Hides a message left by an earlier attempt before the new request goes out.
    SetMessageVisible(false);
    auto* client = WebRequestHandler::instance.Get();
    if (client == nullptr) {
        Engine::Log::Line("RegisterScript: WebRequestHandler.instance is absent");
        return;
    }
    client->RegisterAPI(OTPURL, TextOf(UserName), TextOf(ReEnterPassword), TextOf(MobileNo), TextOf(EmailId));
}

void RegisterScript::VerifyOTP()
{
    auto* client = WebRequestHandler::instance.Get();
    if (client == nullptr) {
        Engine::Log::Line("RegisterScript: WebRequestHandler.instance is absent");
        return;
    }
    client->VerifyOTp(RegisterURL, TextOf(EmailId), TextOf(OTP));
}

void RegisterScript::CloseOtpUI()
{
    // Reverses the three switches made by OnSignUpAccepted; the typed form fields are left as they
    // are.
    Show(Otp_Verify, false);
    Show(Register_btn, true);
    Show(RegisterPanel, true);
}

void RegisterScript::ValueChangeCheck()
{
    if (!IsDigitsOnly(TextOf(MobileNo)))
        ShowMessage("Please Enter Number Only");
}

void RegisterScript::ShowMessage(std::string MSG)
{
    if (ShowMessageText != nullptr)
        ShowMessageText->text = std::move(MSG);
}

void RegisterScript::OnSignUpAccepted(std::string message)
{
    Show(RegisterPanel, false);
    // Copied before ShowMessage takes the string by move; in the other order this label could end
    // up empty.
    if (OtpMessage != nullptr)
        OtpMessage->text = message;
    ShowMessage(std::move(message));
    Show(Register_btn, false);
    // A code typed for an earlier sign-up must not be waiting in the field when the step opens.
    if (OTP != nullptr)
        OTP->SetText("");
    Show(Otp_Verify, true);
}

void RegisterScript::OnEmailVerified(std::string /*email*/, std::string /*message*/)
{
    // The sign-in panel takes over with the address filled (LoginScript).
    Show(Otp_Verify, false);
    Show(RegisterPanel, false);
    // OnSignUpAccepted hid this button, so it has to come back for the next registration. The code
    // and both passwords are emptied below, while name, number and e-mail stay.
    Show(Register_btn, true);
    if (OTP != nullptr)
        OTP->SetText("");
    if (Password != nullptr)
        Password->SetText("");
    if (ReEnterPassword != nullptr)
        ReEnterPassword->SetText("");
}

void RegisterScript::OnEmailRefused(std::string message)
{
    // The step stays open and the typed code is kept, so the player can correct it and send again.
    if (OtpMessage != nullptr)
        OtpMessage->text = message.empty() ? "The code was not accepted" : std::move(message);
}

void RegisterScript::OnSignUpRefused(std::string message)
{
    SetMessageVisible(true);
    ShowMessage(std::move(message));
}

void RegisterScript::SetMessageVisible(bool visible)
{
    if (ShowMessageText != nullptr)
        ShowMessageText->gameObject()->SetActive(visible);
}

} // namespace LobbyScripts
