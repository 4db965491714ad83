#include "lobby/LoginScript.h"

#include "lobby/ForgetPasswordScript.h"
#include "lobby/HomeScript.h"
#include "lobby/PasswordVerifier.h"
#include "lobby/SessionXMLScript.h"
#include "lobby/net/Constants.h"
#include "lobby/net/FormAnswers.h"
#include "lobby/net/LoginRecords.h"
#include "lobby/net/ServiceUrls.h"
#include "lobby/net/WebRequestHandler.h"
#include "state/HostSettings.h"
#include "state/PrefKeys.h"
#include "state/UserDetail.h"

#include "engine/base/Log.h"
#include "engine/host/HostBridge.h"
#include "engine/json/Json.h"
#include "engine/prefs/PlayerPrefs.h"

namespace LobbyScripts {

using Com::Kolvar::WebUtils::FormAnswers;
using Com::Kolvar::WebUtils::WebRequestHandler;
using Engine::PlayerPrefs;

namespace {

std::string TextOf(const Engine::UI::InputField* field) { return field != nullptr ? field->text() : std::string(); }

void Clear(Engine::UI::InputField* field)
{
    if (field != nullptr)
        field->SetText("");
}

WebRequestHandler* Client(std::string_view who)
{
    auto* client = WebRequestHandler::instance.Get();
    if (client == nullptr)
        Engine::Log::Line(std::string(who) + ": WebRequestHandler.instance is absent");
    return client;
}

void ShowHome()
{
    if (auto* home = HomeScript::Instance.Get())
        home->ShowHomeUI();
    else
        Engine::Log::Line("HomeScript.Instance is absent");
}

} // namespace

void LoginScript::Awake()
{
    Instance.Set(this);
    LoginURL = ServiceUrls::LoginURL();
    FormAnswers::LoginAccepted += Engine::Bind(this, &LoginScript::OnLoginAccepted);
    FormAnswers::LoginRefused += Engine::Bind(this, &LoginScript::LoginError);
}

void LoginScript::OnDestroy()
{
    FormAnswers::LoginAccepted -= Engine::Bind(this, &LoginScript::OnLoginAccepted);
    FormAnswers::LoginRefused -= Engine::Bind(this, &LoginScript::LoginError);
    Instance.ClearIf(this);
}

void LoginScript::LoginBtn_New()
{
    std::string email = TextOf(EmailId);
    std::string password = TextOf(Password);
    if (email.empty() && password.empty())
        return;
    if (auto* client = Client("LoginScript"))
        client->LoginAPI(LoginURL, std::move(email), std::move(password));
}

void LoginScript::LoginBtn()
{
    const std::string mobile = TextOf(Mobile);
    const std::string password = TextOf(Password);
    _flag = 0;
    for (size_t i = 0; i < _emailId.size() && i < _pwd.size(); ++i) {
        if (_emailId[i] != mobile)
            continue;
        if (PasswordVerifier::IsVerifier(_pwd[i])) {
            if (!PasswordVerifier::Matches(_pwd[i], password))
                continue;
        } else {
            // An entry from an older client holds the password itself: it is
            // accepted this once and kept as a verifier from now on.
            if (!PasswordVerifier::MatchesLegacy(_pwd[i], password))
                continue;
            std::string verifier = PasswordVerifier::Create(password);
            auto* file = Engine::FindObjectOfType<SessionXMLScript>();
            if (!verifier.empty() && file != nullptr && file->ReplaceVerifier(mobile, verifier)) {
                _pwd[i] = verifier;
                _completedata[mobile] = verifier;
            }
        }
        _flag = 1;
        break;
    }
    if (_flag == 1) {
        SetErrorVisible(false);
        PlayerPrefs::SetString(PrefKeys::MobileNum, mobile);
        if (LoginPanel != nullptr)
            LoginPanel->SetActive(false);
        ShowHome();
        return;
    }
    SetErrorVisible(true);
    Clear(Mobile);
    Clear(Password);
}

void LoginScript::PlayGuestBtn()
{
    if (LoginPanel != nullptr)
        LoginPanel->SetActive(false);
    PlayerPrefs::SetString(PrefKeys::email, HostSettings::Current().guestEmail);
}

void LoginScript::LogOut()
{
    PlayerPrefs::DeleteKey(PrefKeys::email);
    Clear(EmailId);
    Clear(Password);
    if (LoginPanel != nullptr)
        LoginPanel->SetActive(true);
}

void LoginScript::ForgetPasswordBtn()
{
    if (auto* reset = ForgetPasswordScript::Instance.Get())
        reset->ShowForgetPasswordUI();
    else
        Engine::Log::Line("ForgetPasswordScript.Instance is absent");
}

void LoginScript::LoginScreenBtn()
{
    if (LoginPanel != nullptr)
        LoginPanel->SetActive(false);
}

void LoginScript::ShowLoginUI()
{
    if (LoginPanel != nullptr)
        LoginPanel->SetActive(false);
    SetErrorVisible(false);
}

void LoginScript::LoginError()
{
    Clear(EmailId);
    Clear(Password);
    SetErrorVisible(true);
}

void LoginScript::SetErrorVisible(bool visible)
{
    if (_errorMsg != nullptr)
        _errorMsg->gameObject()->SetActive(visible);
}

void LoginScript::OnLoginAccepted(std::string username)
{
    ShowLoginUI();
    auto* home = HomeScript::Instance.Get();
    if (home == nullptr) {
        Engine::Log::Line("HomeScript.Instance is absent");
        return;
    }
    if (home->GuestName != nullptr)
        home->GuestName->text = username;
    home->ShowHomeUI();
}

void LoginScript::OnLoginRequestProcessed(std::string json, bool /*success*/)
{
    std::string error;
    auto answer = Engine::Json::Read<LoginFormRoot>(json, Engine::Json::ReadMode::Plain, &error);
    if (!answer) {
        Engine::Log::Line("LoginScript: the sign-in answer does not read: " + error);
        return;
    }
    if (!answer->response.status)
        return;
    const LoginFormData& data = answer->response.data;
    PlayerPrefs::SetString(PrefKeys::MobileNum, TextOf(Mobile));
    UserDetail::UserId = data.user_id;
    UserDetail::ID = std::to_string(data.id);
    UserDetail::Name = data.name;
    UserDetail::ProfileId = data.profile_id;
    UserDetail::MobileNo = data.mobile_number;
    UserDetail::Balance = data.chip_balance;
    UserDetail::refer_id = data.refer_id;
    if (LoginPanel != nullptr)
        LoginPanel->SetActive(false);
    ShowHome();
}

void LoginScript::OnGuestRequestProcessed(std::string json, bool success)
{
    guestRequestPending = false;
    // Only a request that never reached the server is asked again later; an
    // answer, whatever it says, settles the identity for this screen.
    guestRequestAnswered = guestRequestAnswered || success;
    std::string error;
    auto answer = Engine::Json::Read<GuestRes>(json, Engine::Json::ReadMode::Plain, &error);
    if (!answer) {
        Engine::Log::Line("LoginScript: the guest sign-in answer does not read: " + error);
        return;
    }
    if (!answer->response.status)
        return;
    const GuestData& data = answer->response.data;
    PlayerPrefs::SetString(PrefKeys::GuestData, json);
    UserDetail::UserId = data.user_id;
    UserDetail::ID = data.id;
    UserDetail::Name = data.name;
    UserDetail::ProfileId = data.profile_id;
    UserDetail::Balance = data.chip_balance;
    UserDetail::refer_id = data.refer_id;
    if (LoginPanel != nullptr)
        LoginPanel->SetActive(false);
    ShowHome();
}

void LoginScript::RequestGuestIdentity()
{
    if (guestRequestPending || guestRequestAnswered)
        return;
    auto* client = Client("LoginScript");
    if (client == nullptr)
        return;
    guestRequestPending = true;
    GuestForm form{Engine::HostBridge::Current()->DeviceUniqueId(), "en"};
    client->Post(Constants::GuestURL(), Engine::Json::Write(form), Engine::Bind(this, &LoginScript::OnGuestRequestProcessed));
}

} // namespace LobbyScripts
