/*
 * Brings several kinds of sign-in to the same end: the login panel hidden and the home screen
 * shown. The account server's answers arrive through the FormAnswers events bound in Awake, while
 * the guest request passes its own callback to the client. These handlers copy the answer into a
 * SignedInUser with its tokens and hand both to PlayerSession::SignIn, whose result decides what
 * follows. The offline sign-in instead compares the typed text with the remembered lists and sends
 * nothing. Scene fields and shared instances may be null, so they are tested before use.
 */
#include "lobby/LoginScript.h"

#include "device/AndroidToastMsg.h"
#include "engine/base/Log.h"
#include "engine/host/HostBridge.h"
#include "engine/json/Json.h"
#include "engine/prefs/PlayerPrefs.h"
#include "lobby/ForgetPasswordScript.h"
#include "lobby/HomeScript.h"
#include "lobby/PasswordVerifier.h"
#include "lobby/PlayerSession.h"
#include "lobby/SessionXMLScript.h"
#include "lobby/net/Constants.h"
#include "lobby/net/FormAnswers.h"
#include "lobby/net/LoginRecords.h"
#include "lobby/net/SecretMask.h"
#include "lobby/net/ServiceUrls.h"
#include "lobby/net/WebRequestHandler.h"
#include "state/HostSettings.h"
#include "state/PrefKeys.h"
#include "state/UserDetail.h"

namespace LobbyScripts {

using Com::Kolvar::WebUtils::FormAnswers;
using Com::Kolvar::WebUtils::WebRequestHandler;
using Engine::PlayerPrefs;

namespace {

// A field the scene did not set reads as empty text, so callers need no null test of their own.
std::string TextOf(const Engine::UI::InputField* field) { return field != nullptr ? field->text() : std::string(); }

void Clear(Engine::UI::InputField* field)
{
    if (field != nullptr)
        field->SetText("");
}

// `who` only names the caller in the log line; the result can be null and callers must test it.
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

// Each handler added here is removed in OnDestroy with the same object and method. Keep the two
// lists paired, or an event could call into a destroyed panel.
void LoginScript::Awake()
{
    Instance.Set(this);
    LoginURL = ServiceUrls::LoginURL();
    SetInfo("");
    FormAnswers::LoginAccepted += Engine::Bind(this, &LoginScript::OnLoginAccepted);
    FormAnswers::LoginRefused += Engine::Bind(this, &LoginScript::OnLoginRefused);
    FormAnswers::EmailVerified += Engine::Bind(this, &LoginScript::OnEmailVerified);
}

void LoginScript::Start()
{
    // Without a restored session the panel stays as the scene left it.
    if (!PlayerSession::Restore())
        return;
    ShowLoginUI();
    // Home first shows the stored values, so the player sees something while the refresh below is
    // still on its way.
    ShowHome();
    if (auto* home = HomeScript::Instance.Get())
        home->RefreshFromServer();
}

void LoginScript::OnDestroy()
{
    FormAnswers::LoginAccepted -= Engine::Bind(this, &LoginScript::OnLoginAccepted);
    FormAnswers::LoginRefused -= Engine::Bind(this, &LoginScript::OnLoginRefused);
    FormAnswers::EmailVerified -= Engine::Bind(this, &LoginScript::OnEmailVerified);
    Instance.ClearIf(this);
}

void LoginScript::LoginBtn_New()
{
    std::string email = TextOf(EmailId);
    std::string password = TextOf(Password);
    // Only two empty fields stop the request; with just one filled in it is still sent and the
    // server decides.
    if (email.empty() && password.empty())
        return;
    if (auto* client = Client("LoginScript"))
        client->LoginAPI(LoginURL, std::move(email), std::move(password));
}

// Walks the two remembered lists side by side and stops at the first entry whose account and
// password both match. A wrong password moves on to the next entry, so an account listed twice
// gets a second try.
void LoginScript::LoginBtn()
{
    const std::string mobile = TextOf(Mobile);
    const std::string password = TextOf(Password);
    _flag = 0;
    // The shorter list sets the limit: with three accounts and two verifiers, the third account is
    // not tried.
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
            // The lists in memory change only after the file has taken the new verifier, which
            // keeps them in agreement with it. If no verifier could be made or the file is not
            // replaced, the old entry stays and the sign-in still succeeds.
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
        // This match is local: the mobile number is all it stores, and PlayerSession is not
        // involved.
        PlayerPrefs::SetString(PrefKeys::MobileNum, mobile);
        if (LoginPanel != nullptr)
            LoginPanel->SetActive(false);
        ShowHome();
        return;
    }
    // An unknown account and a wrong password end here alike, with the same error line.
    SetErrorVisible(true);
    Clear(Mobile);
    Clear(Password);
}

void LoginScript::PlayGuestBtn()
{
    // NOTE: the guest's wallet is the web services' guest player of this
    // device, so the button asks for it; the panel stays until it answers,
    // so a failure leaves the player where they can try again.
    SetErrorVisible(false);
    RequestGuestIdentity();
}

// Leaves the home panel alone; hiding that is up to the caller.
void LoginScript::LogOut()
{
    PlayerSession::SignOut();
    guestRequestPending = false;
    Clear(EmailId);
    Clear(Password);
    SetInfo("");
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

void LoginScript::SetInfo(std::string text)
{
    if (_infoMsg == nullptr)
        return;
    // The text is tested before the next line moves it away; an empty text hides the line.
    _infoMsg->gameObject()->SetActive(!text.empty());
    _infoMsg->text = std::move(text);
}

void LoginScript::OnLoginAccepted(Com::Kolvar::WebUtils::WebRequestHandler::user user)
{
    // The answer also names the player on the web services and the game, so
    // every wallet screen acts on this account's own row.
    SignedInUser player;
    player.user_id = user.user_id;
    // An id of 42 becomes "42", while zero or a negative one becomes an empty string, meaning no
    // id was given.
    player.id = user.id > 0 ? std::to_string(user.id) : std::string();
    player.userId = user.userId;
    player.name = user.name.empty() ? user.username : user.name;
    player.profile_id = user.profile_id;
    player.refer_id = user.refer_id;
    player.mobile_number = user.mobile_number;
    player.profile_pic = user.profile_pic;
    const SessionCredential::Tokens tokens{user.token, user.socket_token, user.socket_token_expires};
    if (!PlayerSession::SignIn(player, user.chip_balance, user.safe_balance, tokens)) {
        // An older server: no web-services identity, and none of an
        // earlier player may stand in for it.
        UserDetail::Clear();
    }
    // The account server has already accepted the player, so the panel closes and home follows
    // whether or not SignIn returned true.
    ShowLoginUI();
    SetInfo("");
    auto* home = HomeScript::Instance.Get();
    if (home == nullptr) {
        Engine::Log::Line("HomeScript.Instance is absent");
        return;
    }
    if (home->GuestName != nullptr)
        home->GuestName->text = user.username;
    home->ShowHomeUI();
}

void LoginScript::OnLoginRefused(std::string message)
{
    // The error line shows for each refusal; the toast below is added only when the server sent a
    // reason.
    LoginError();
    SetInfo("");
    if (!message.empty())
        AndroidToastMsg::ShowAndroidToastMessage(message);
}

void LoginScript::OnEmailVerified(std::string email, std::string message)
{
    if (LoginPanel != nullptr)
        LoginPanel->SetActive(true);
    SetErrorVisible(false);
    if (EmailId != nullptr)
        EmailId->SetText(email);
    Clear(Password);
    SetInfo(message.empty() ? "Your e-mail address is verified; you can sign in" : message);
}

// The transfer's success flag is ignored because the answer itself decides: text that does not
// parse is logged, and a false status returns quietly. In both cases the panel and the stored
// player stay as they were.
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
    SignedInUser player;
    player.user_id = data.user_id;
    player.id = std::to_string(data.id);
    player.userId = data.userId;
    player.name = data.name;
    player.profile_id = data.profile_id;
    player.refer_id = data.refer_id;
    player.mobile_number = data.mobile_number;
    player.profile_pic = data.profile_pic;
    const SessionCredential::Tokens tokens{data.token, data.socket_token, data.socket_token_expires};
    // When SignIn returns false the panel stays open and home is not shown.
    if (!PlayerSession::SignIn(player, data.chip_balance, data.safe_balance, tokens))
        return;
    if (LoginPanel != nullptr)
        LoginPanel->SetActive(false);
    ShowHome();
}

void LoginScript::OnGuestRequestProcessed(std::string json, bool success)
{
    // Cleared before any of the returns below, so the guest button can ask again after every kind
    // of failure.
    guestRequestPending = false;
    if (!success) {
        AndroidToastMsg::ShowAndroidToastMessage("The server cannot be reached; try again");
        return;
    }
    std::string error;
    auto answer = Engine::Json::Read<GuestRes>(json, Engine::Json::ReadMode::Plain, &error);
    if (!answer) {
        Engine::Log::Line("LoginScript: the guest sign-in answer does not read: " + error);
        AndroidToastMsg::ShowAndroidToastMessage("The guest sign-in failed; try again");
        return;
    }
    if (!answer->response.status) {
        AndroidToastMsg::ShowAndroidToastMessage(answer->response.message);
        return;
    }
    const GuestData& data = answer->response.data;
    SignedInUser guest;
    guest.user_id = data.user_id;
    guest.id = data.id;
    guest.userId = data.userId;
    guest.name = data.name;
    guest.profile_id = data.profile_id;
    guest.refer_id = data.refer_id;
    guest.profile_pic = data.profile_pic;
    guest.guest = true;
    // A guest has no mobile number; nothing of an earlier player stays.
    UserDetail::MobileNo.clear();
    const SessionCredential::Tokens tokens{data.token, data.socket_token, data.socket_token_expires};
    // The guest preferences below are written only once SignIn has succeeded, so a failed attempt
    // does not replace those already stored.
    if (!PlayerSession::SignIn(guest, data.chip_balance, data.safe_balance, tokens)) {
        AndroidToastMsg::ShowAndroidToastMessage("The guest sign-in failed; try again");
        return;
    }
    // Without the credentials: those are kept as secrets, apart.
    PlayerPrefs::SetString(PrefKeys::GuestData, SecretMask::MaskJson(json));
    PlayerPrefs::SetString(PrefKeys::email, HostSettings::Current().guestEmail);
    if (auto* home = HomeScript::Instance.Get(); home != nullptr && home->GuestName != nullptr)
        home->GuestName->text = data.name;
    ShowLoginUI();
    SetInfo("");
    ShowHome();
}

// Allows one request at a time: three quick taps on the guest button send a single form, and the
// flag is released when the answer arrives or the player logs out.
void LoginScript::RequestGuestIdentity()
{
    if (guestRequestPending)
        return;
    auto* client = Client("LoginScript");
    if (client == nullptr)
        return;
    // Set only after the client was found. Set any earlier, the return above would leave it true
    // with no answer coming to clear it, and later taps would be ignored.
    guestRequestPending = true;
    GuestForm form{Engine::HostBridge::Current()->DeviceUniqueId(), "en"};
    client->Post(Constants::GuestURL(), Engine::Json::Write(form),
                 Engine::Bind(this, &LoginScript::OnGuestRequestProcessed));
}

} // namespace LobbyScripts
