/*
 * Runs the lobby's HTTP calls as coroutines, so callers return at once and learn the result later.
 * Post and Get check the network first and report to a callback with a text and a success flag.
 * The account forms go through StartForm and FormRequest, then a lambda reads the JSON body and
 * raises a FormAnswers event, shows a toast or only logs. PostRequest, GetRequest and FormRequest
 * add the kept session header before the transfer starts; pictures take their own routine without
 * it. Only PostRequest retries.
 */
#include "lobby/net/WebRequestHandler.h"

#include "device/AndroidToastMsg.h"
#include "engine/base/Log.h"
#include "engine/host/HostBridge.h"
#include "engine/http/MainClient.h"
#include "engine/http/PictureDownload.h"
#include "engine/json/Json.h"
#include "engine/prefs/PlayerPrefs.h"
#include "lobby/net/FormAnswers.h"
#include "lobby/net/SecretMask.h"
#include "lobby/net/SessionCredential.h"
#include "state/PrefKeys.h"

namespace Com::Kolvar::WebUtils {

using Engine::Log;
using Engine::Http::Form;
using Engine::Http::Outcome;
using Engine::Http::Request;
using Engine::Http::Response;

namespace {

// The failures a retry can mend: the server was not reached, or what came
// back was not HTTP at all.
bool IsConnectionError(const Response& response)
{
    return response.outcome == Outcome::ConnectionError || response.outcome == Outcome::ProtocolError;
}

// Asked by Post and Get before they start anything; the form and picture calls go straight to the
// transfer.
bool IsReachable() { return Engine::HostBridge::Current()->IsReachable(); }

// What the player reads when a web-services call cannot be made; the screens
// read only answers, so the failure is told here, once per call.
constexpr std::string_view kNoNetwork = "No internet connection. Check the network and try again.";
// Shown when the device reported a network but the last attempt still failed; kNoNetwork is for
// calls that were never sent.
constexpr std::string_view kServerUnreachable = "The server cannot be reached. Please try again.";

// Reads an account-server answer; an unreadable one is logged and yields
// nothing, so the caller changes nothing.
template <class T>
std::optional<T> ReadAnswer(const std::string& text, std::string_view call)
{
    std::string error;
    auto record = Engine::Json::Read<T>(text, Engine::Json::ReadMode::Plain, &error);
    if (!record)
        Log::Line(std::string(call) + ": the answer does not read: " + error);
    return record;
}

// A refusal the player must see: the server's message as a toast.
void ShowRefusal(const std::string& message)
{
    // The fallback text keeps a refusal without a message from showing an empty toast.
    AndroidToastMsg::ShowAndroidToastMessage(message.empty() ? "The server refused the request" : message);
}

// The part of a sign-up or verification answer that can be mapped by member name. The status
// starts at 0, so an answer without that key is not mistaken for an accepted one.
struct RegOtpFields {
    int status = 0;
    std::string message;
    BOOST_DESCRIBE_CLASS(RegOtpFields, (), (status, message), (), ())
};

} // namespace

// Parses the text once and reads the same tree twice: status and message through RegOtpFields,
// then the remaining key by hand. Text that is not a JSON object yields nothing, and a missing or
// non-boolean "register" leaves register_ at its default.
std::optional<WebRequestHandler::Reg_Otp_Response> WebRequestHandler::ReadRegOtpResponse(const std::string& text)
{
    auto parsed = Engine::Json::Parse(text);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    auto fields = Engine::Json::Read<RegOtpFields>(*parsed, Engine::Json::ReadMode::Plain);
    if (!fields)
        return std::nullopt;
    Reg_Otp_Response answer;
    answer.status = fields->status;
    answer.message = fields->message;
    // "register" is a C++ keyword, so this one key is read by hand.
    if (const auto* flag = parsed->get_object().if_contains("register"); flag != nullptr && flag->is_bool())
        answer.register_ = flag->get_bool();
    return answer;
}

void WebRequestHandler::Awake() { instance.Set(this); }

void WebRequestHandler::OnDestroy() { instance.ClearIf(this); }

// ---- JSON and GET ----------------------------------------------------------------

void WebRequestHandler::Post(std::string url, std::string json, OnRequestProcessed callback)
{
    // Logged before the network check, so a call stopped there still leaves its address in the
    // log.
    Log::Line("URL " + url);
    if (!IsReachable()) {
        Log::Line("check internet connection");
        StartCoroutine(Unreachable(std::move(callback)));
        return;
    }
    // This line has to come before the start of the routine, which moves url and json away.
    Log::Line(url + " json request: " + LobbyScripts::SecretMask::MaskJson(json));
    // The 2 counts retries, not sends: the routine runs with attemps 2, then 1, then 0, and only a
    // connection failure at 0 reaches the toast and the callback.
    StartCoroutine(PostRequest(std::move(url), std::move(json), std::move(callback), 2));
}

// Parameters are taken by value because the coroutine goes on after its caller has returned;
// references would dangle across the wait.
Engine::Routine WebRequestHandler::PostRequest(std::string url, std::string json, OnRequestProcessed callback,
                                               int attemps)
{
    // url and json are copied into the request, since a retry needs both again and the response
    // log needs url.
    auto request = Request::PostJson(url, json);
    // Must run before Start, which takes the request over. Each retry passes here again and so
    // uses the session token kept at that moment.
    LobbyScripts::SessionCredential::Authorize(request);
    auto transfer = Engine::Http::Start(std::move(request));
    co_await Engine::WaitFor(transfer);
    const Response& response = transfer->GetResponse();
    if (IsConnectionError(response)) {
        // Only a failure to connect is tried again, at once; a request is
        // sent at most three times.
        if (attemps > 0) {
            Log::Line(">>>>>PostRequest>>>");
            // The retry is a new coroutine that takes over the callback, and this one ends right
            // after, so the callback still runs once per Post.
            StartCoroutine(PostRequest(std::move(url), std::move(json), std::move(callback), attemps - 1));
            co_return;
        }
        Log::Line(">>>>>>>>" + response.error);
        AndroidToastMsg::ShowAndroidToastMessage(kServerUnreachable);
        callback(response.error, false);
        co_return;
    }
    // HTTP error statuses are answers too: the caller reads the body.
    Log::Line(url + " json response: " + LobbyScripts::SecretMask::MaskAnswer(response.body));
    // The flag says only that the server answered. A refused call also arrives as true, and the
    // caller must look for the refusal in the body.
    callback(response.body, true);
}

void WebRequestHandler::Get(std::string url, OnRequestProcessed callback)
{
    if (!IsReachable()) {
        Log::Line("check internet connection");
        StartCoroutine(Unreachable(std::move(callback)));
        return;
    }
    StartCoroutine(GetRequest(std::move(url), std::move(callback)));
}

Engine::Routine WebRequestHandler::GetRequest(std::string url, OnRequestProcessed callback)
{
    auto request = Request::Get(url);
    LobbyScripts::SessionCredential::Authorize(request);
    auto transfer = Engine::Http::Start(std::move(request));
    co_await Engine::WaitFor(transfer);
    const Response& response = transfer->GetResponse();
    // Stricter than PostRequest and without a retry: a 404 gives the callback ErrorText() and
    // false here, while PostRequest would pass on the 404's body and true.
    if (!response.Succeeded() || response.IsHttpError()) {
        Log::Line("web request error in Get method with responce code : " + std::to_string(response.status));
        callback(response.ErrorText(), false);
        co_return;
    }
    Log::Line("sending get web request  : " + url +
              "got response:" + LobbyScripts::SecretMask::MaskAnswer(response.body));
    callback(response.body, true);
}

// Stands in for PostRequest or GetRequest when there is no network, keeping their contract: the
// callback runs once, later, with false. No retry follows.
Engine::Routine WebRequestHandler::Unreachable(OnRequestProcessed callback)
{
    // A frame later, as a failed transfer would answer: the caller finishes
    // what it was doing before its callback runs.
    co_await Engine::NextFrame{};
    AndroidToastMsg::ShowAndroidToastMessage(kNoNetwork);
    callback("check internet connection", false);
}

void WebRequestHandler::GETAPI(std::string GetApiURL)
{
    // The answer goes to the log and nowhere else; a body that is not JSON is logged only by its
    // size.
    StartCoroutine(FormRequest(Request::Get(std::move(GetApiURL)),
                               [](std::string text) { Log::Line(LobbyScripts::SecretMask::MaskJson(text)); }));
}

// ---- Form calls ------------------------------------------------------------------

Engine::Routine WebRequestHandler::FormRequest(Request request, Engine::Callback<std::string> onAnswer)
{
    // Shared by the form calls, GETAPI and CoinSellerList. A failed transfer or an HTTP error
    // status is logged and ends the call without running onAnswer. The status numbers that the
    // answer lambdas test are therefore the "status" field inside the JSON body, not the HTTP
    // status.
    LobbyScripts::SessionCredential::Authorize(request);
    auto transfer = Engine::Http::Start(std::move(request));
    co_await Engine::WaitFor(transfer);
    const Response& response = transfer->GetResponse();
    if (!response.Succeeded() || response.IsHttpError()) {
        Log::Line(response.ErrorText());
        co_return;
    }
    onAnswer(response.body);
}

// Common entry of the POST forms. CoinSellerList builds its own request because it needs PUT.
void WebRequestHandler::StartForm(std::string url, Form form, Engine::Callback<std::string> onAnswer)
{
    StartCoroutine(FormRequest(Request::Post(std::move(url), form), std::move(onAnswer)));
}

void WebRequestHandler::RegisterAPI(std::string registerURL, std::string username, std::string c_pwd,
                                    std::string mobileNo, std::string email)
{
    Form form;
    // The form keys are the server's and differ from the parameter names: c_pwd travels as
    // "password" and mobileNo as "phone".
    form.Add("username", std::move(username)).Add("email", std::move(email)).Add("password", std::move(c_pwd));
    form.Add("phone", std::move(mobileNo));
    // The lambda captures nothing from the caller and reports through static events, so it holds
    // no reference to the screen that asked.
    StartForm(std::move(registerURL), std::move(form), [](std::string text) {
        auto answer = ReadRegOtpResponse(text);
        if (!answer) {
            Log::Line("RegisterAPI: the answer does not read");
            return;
        }
        if (answer->status == 200)
            FormAnswers::SignUpAccepted(answer->message);
        else if (answer->status == 401)
            FormAnswers::SignUpRefused(answer->message);
    });
}

void WebRequestHandler::VerifyOTp(std::string registerURL, std::string email, std::string OTP)
{
    Form form;
    // The address is copied, not moved, because the lambda captures it too and EmailVerified
    // reports the address that was sent.
    form.Add("email", email).Add("otp", std::move(OTP));
    StartForm(std::move(registerURL), std::move(form), [email](std::string text) {
        auto answer = ReadRegOtpResponse(text);
        if (!answer) {
            Log::Line("VerifyOTp: the answer does not read");
            return;
        }
        // Anything but 200 is a refusal here, including the 0 left by an answer without a status,
        // whereas RegisterAPI singles out 401.
        if (answer->status != 200) {
            FormAnswers::EmailRefused(answer->message);
            return;
        }
        Log::Line(answer->message);
        FormAnswers::EmailVerified(email, answer->message);
    });
}

void WebRequestHandler::LoginAPI(std::string registerURL, std::string email, std::string password)
{
    Form form;
    form.Add("email", email).Add("password", std::move(password));
    StartForm(std::move(registerURL), std::move(form), [email](std::string text) {
        auto answer = ReadAnswer<LoginFormData>(text, "LoginAPI");
        if (!answer)
            return;
        // A refusal returns before any preference is written, so the keys of an earlier sign-in
        // stay as they were.
        if (answer->status != 200) {
            FormAnswers::LoginRefused(answer->message);
            return;
        }
        // The stored address is the one that was submitted, not one read from the answer. The
        // three keys are written and saved before the event, so a subscriber that reads them
        // already finds this player's values.
        Engine::PlayerPrefs::SetString(PrefKeys::email, email);
        Engine::PlayerPrefs::SetFloat(PrefKeys::balance, answer->user.balance);
        Engine::PlayerPrefs::SetString(PrefKeys::username, answer->user.username);
        Engine::PlayerPrefs::Save();
        FormAnswers::LoginAccepted(answer->user);
    });
}

void WebRequestHandler::GetOTPAPI(std::string OTPURL, std::string email)
{
    Form form;
    form.Add("email", std::move(email));
    StartForm(std::move(OTPURL), std::move(form), [](std::string text) {
        auto answer = ReadAnswer<POSTApiClass>(text, "GetOTPAPI");
        if (!answer)
            return;
        // A refused code request is told to the player here as a toast; ResetCodeSent is raised
        // for success alone, so a subscriber needs no refusal branch.
        if (answer->status != 200) {
            ShowRefusal(answer->message);
            return;
        }
        Log::Line(LobbyScripts::SecretMask::MaskJson(text));
        FormAnswers::ResetCodeSent(answer->message);
    });
}

void WebRequestHandler::ResetPasswordAPI(std::string ResetPwdURL, std::string email, std::string otp,
                                         std::string new_password)
{
    Form form;
    // The code and the new password travel in one form, so a refusal of either comes back as this
    // call's toast.
    form.Add("email", std::move(email)).Add("otp", std::move(otp)).Add("new_password", std::move(new_password));
    StartForm(std::move(ResetPwdURL), std::move(form), [](std::string text) {
        auto answer = ReadAnswer<POSTApiClass>(text, "ResetPasswordAPI");
        if (!answer)
            return;
        if (answer->status == 200)
            FormAnswers::PasswordReset();
        else
            ShowRefusal(answer->message);
    });
}

void WebRequestHandler::POSTUPIAPI(std::string PostApiURL, std::string actual_name, std::string upi_address,
                                   std::string emailId)
{
    Form form;
    form.Add("actual_name", std::move(actual_name)).Add("upi_address", std::move(upi_address));
    // The payout account forms name the address "emailId", while the sign-in, reset and withdrawal
    // forms use "email". The keys have to match what the server reads.
    form.Add("emailId", std::move(emailId));
    StartForm(std::move(PostApiURL), std::move(form), [](std::string text) {
        // NOTE: only an account the server took is kept and shown; a refused
        // one would look saved and every withdrawal would then be refused.
        auto answer = ReadAnswer<POSTApiClass>(text, "POSTUPIAPI");
        if (!answer)
            return;
        if (answer->status == 200)
            FormAnswers::UpiAccountAnswered();
        else
            ShowRefusal(answer->message);
    });
}

void WebRequestHandler::POSTBankAPI(std::string PostApiURL, std::string actual_name, std::string ifsc_code,
                                    std::string account_number, std::string emailId)
{
    Form form;
    form.Add("emailId", std::move(emailId)).Add("actual_name", std::move(actual_name));
    form.Add("ifsc_code", std::move(ifsc_code)).Add("account_number", std::move(account_number));
    StartForm(std::move(PostApiURL), std::move(form), [](std::string text) {
        auto answer = ReadAnswer<POSTBankClass>(text, "POSTBankAPI");
        if (!answer)
            return;
        // The event carries no account details, so a subscriber that wants to show them must have
        // kept what it submitted.
        if (answer->status == 200)
            FormAnswers::BankAccountSaved();
        else
            ShowRefusal(answer->message);
    });
}

void WebRequestHandler::WithDrawAPI(std::string withdrawApiURL, std::string email, std::string amount)
{
    Form form;
    form.Add("email", std::move(email)).Add("amount", std::move(amount));
    StartForm(std::move(withdrawApiURL), std::move(form), [](std::string text) {
        auto answer = ReadAnswer<WithdrawAnswer>(text, "WithDrawAPI");
        if (!answer)
            return;
        // The balance is passed on as read; the subscriber has to tell a real balance from the -1
        // that means none was given.
        if (answer->status == 200)
            FormAnswers::WithdrawAccepted(answer->balance);
        else
            ShowRefusal(answer->message);
    });
}

void WebRequestHandler::FetchBankAPI(std::string fetchBankURL, std::string emailId)
{
    Form form;
    form.Add("emailId", std::move(emailId));
    StartForm(std::move(fetchBankURL), std::move(form), [](std::string text) {
        // Logged before the read, so an answer that is refused or does not fit the record still
        // leaves a masked trace. This call shows no toast in either case.
        Log::Line(LobbyScripts::SecretMask::MaskJson(text));
        // Plain: an answer without one of the accounts leaves it empty.
        auto answer = Engine::Json::Read<FetchUPIBankClass>(text, Engine::Json::ReadMode::Plain);
        if (answer && answer->status == 200)
            FormAnswers::PayoutAccountsFetched(answer->data);
    });
}

// Raises no event and takes no callback: the masked answer ends in the log.
void WebRequestHandler::FetchWithdrawDataAPI(std::string fetchURL, std::string emailId)
{
    Form form;
    form.Add("emailId", std::move(emailId));
    StartForm(std::move(fetchURL), std::move(form),
              [](std::string text) { Log::Line(LobbyScripts::SecretMask::MaskJson(text)); });
}

void WebRequestHandler::CoinSellerList(std::string url, OnRequestProcessed callback)
{
    Form form;
    // Asks for page 1 alone; further pages would need further calls.
    form.Add("page", "1");
    auto request = Request::Put(std::move(url), form);
    request.SetHeader("Content-Type", "application/x-www-form-urlencoded");
    // Through FormRequest the callback runs only for a successful answer, so its flag is true
    // whenever it runs. The text is logged first because the callback then takes it over.
    StartCoroutine(FormRequest(std::move(request), [callback](std::string text) {
        Log::Line("Coin Buy " + text);
        callback(std::move(text), true);
    }));
}

// ---- Pictures ------------------------------------------------------------------------

void WebRequestHandler::DownloadSprite(std::string url, OnDownloadComplete callback)
{
    // The sprite covers the whole texture; the engine's sprite names always do.
    StartCoroutine(PictureRoutine(std::move(url),
                                  [callback](Engine::TextureId id) { callback(Engine::Textures::SpriteName(id)); }));
}

// Hands over the texture id itself, where DownloadSprite turns the same id into a sprite name
// first.
void WebRequestHandler::DownloadTexture(std::string url, OnTextureDownloadComplete callback)
{
    StartCoroutine(PictureRoutine(std::move(url), std::move(callback)));
}

// Common path of both downloads. The request does not pass through Authorize, so this routine adds
// no session header to a picture address.
Engine::Routine WebRequestHandler::PictureRoutine(std::string url, Engine::Callback<Engine::TextureId> onPicture)
{
    auto transfer = Engine::Http::Start(Engine::Http::PictureRequest(url));
    co_await Engine::WaitFor(transfer);
    auto texture = Engine::Http::TakePicture(transfer->GetResponse(), Engine::Textures::Main());
    // A failed download or a body that gives no picture is logged and the callback is not run, so
    // a caller should show its placeholder before asking and not wait for a failure report.
    if (!texture) {
        Log::Line("failed to download image");
        co_return;
    }
    onPicture(*texture);
}

// ---- Platform ------------------------------------------------------------------------

int32_t WebRequestHandler::GetVersionCode()
{
    auto code = Engine::HostBridge::Current()->VersionCode();
    // A host that cannot tell its version is logged and answered with the fallback 2, which
    // callers cannot distinguish from a real version code of 2.
    if (!code.Ok()) {
        Log::Line(code.Error());
        return 2;
    }
    return code.Value();
}

} // namespace Com::Kolvar::WebUtils
