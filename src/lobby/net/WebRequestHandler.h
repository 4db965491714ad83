#pragma once
// The lobby's REST client: JSON posts to the web services (with the retry
// rule), plain GETs, the account server's form calls, picture downloads and
// the version code.
//
// Sections: answer records of the account server · callbacks · operations.
//
// Every operation starts one routine on this component and returns at once;
// answers are handled on the main thread in the order the transfers end.
// Nothing is queued, cached, de-duplicated or cancelled; a transfer ends at
// the latest at the HTTP client's connect and total time limits
// (Engine::Http::Request), as a connection failure. The
// routines end with this component (scene unload), and callbacks bound with
// Engine::Bind to a component are skipped once that component died.
//
// The form calls take no callback: each handles its own answer and tells
// the screens through FormAnswers (FormAnswers.h), where the screens that
// own the results subscribe when they are created.
//
// Every call to the account server and the web services carries the
// signed-in player's session (SessionCredential.h) as "Authorization:
// Bearer". Log lines never carry a password, a one-time password, a new
// password or a credential: request bodies and JSON answers are masked
// (SecretMask.h) before they are logged.
// Main thread only.

#include <cstdint>
#include <optional>
#include <string>

#include <boost/describe/class.hpp>

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/Notification.h"
#include "engine/http/Request.h"
#include "engine/http/Response.h"
#include "engine/image/Textures.h"

namespace Com::Kolvar::WebUtils {

// Answer of a JSON post or GET: the answer text (or the error text) and
// whether a transfer took place (an HTTP error status counts as one).
using OnRequestProcessed = Engine::Callback<std::string, bool>;
// A downloaded picture as a sprite: its name ("tex:<id>", the whole
// texture) for Engine::UI::Image::sprite.
using OnDownloadComplete = Engine::Callback<std::string>;
// A downloaded picture as a texture id of Engine::Textures::Main().
using OnTextureDownloadComplete = Engine::Callback<Engine::TextureId>;

class WebRequestHandler : public Engine::Component {
public:
    // ---- Answer records of the account server ---------------------------

    struct Reg_Otp_Response {
        int status = 0;
        bool register_ = false; // NOTE: the JSON key is "register" (see below).
        std::string message;
    };

    struct LoginProfileData {
        std::string firstname;
        std::string lastname;
        std::string email;
        std::string cashbalance;
        std::string safe_balance;
        std::string winning_balance;
        std::string bonus_amount;
        std::string coin_balance;
        BOOST_DESCRIBE_CLASS(LoginProfileData, (),
                             (firstname, lastname, email, cashbalance, safe_balance, winning_balance, bonus_amount,
                              coin_balance),
                             (), ())
    };

    // The signed-in user. The first four keys are the account server's
    // own; the rest name the same player on the web services and the game
    // (the keys of the web-services sign-ins), so the lobby acts on one
    // player. A server that does not send them leaves user_id at 0.
    struct user {
        bool login = false;
        float balance = 0.0f;
        LoginProfileData profile;
        std::string username;
        int id = 0;
        int user_id = 0;
        // The game's user id (the launch extra "userId").
        std::string userId;
        std::string name;
        int chip_balance = 0;
        int safe_balance = 0;
        int profile_id = 0;
        std::string refer_id;
        std::string mobile_number;
        // The player's picture address; "" when none.
        std::string profile_pic;
        // The player's credentials (SessionCredential): secrets, never logged.
        std::string token;
        std::string socket_token;
        int64_t socket_token_expires = 0;
        BOOST_DESCRIBE_CLASS(user, (),
                             (login, balance, profile, username, id, user_id, userId, name, chip_balance, safe_balance,
                              profile_id, refer_id, mobile_number, profile_pic, token, socket_token,
                              socket_token_expires),
                             (), ())
    };

    struct LoginFormData {
        int status = 0;
        std::string message;
        struct user user {};
        BOOST_DESCRIBE_CLASS(LoginFormData, (), (status, message, user), (), ())
    };

    struct POSTApiClass {
        int status = 0;
        std::string message;
        BOOST_DESCRIBE_CLASS(POSTApiClass, (), (status, message), (), ())
    };

    struct POSTBankClass {
        int status = 0;
        std::string message;
        BOOST_DESCRIBE_CLASS(POSTBankClass, (), (status, message), (), ())
    };

    struct UPIdataClass {
        int id = 0;
        std::string actual_name;
        std::string upi_address;
        BOOST_DESCRIBE_CLASS(UPIdataClass, (), (id, actual_name, upi_address), (), ())
    };

    struct BankdataClass {
        std::string ifsc_code;
        std::string account_number;
        std::string actual_name;
        BOOST_DESCRIBE_CLASS(BankdataClass, (), (ifsc_code, account_number, actual_name), (), ())
    };

    // A withdrawal answer: the account envelope plus the balance after the
    // hold (-1 when the server does not send one).
    struct WithdrawAnswer {
        int status = 0;
        std::string message;
        int64_t balance = -1;
        BOOST_DESCRIBE_CLASS(WithdrawAnswer, (), (status, message, balance), (), ())
    };

    // The saved payout accounts; an absent one reads as empty texts.
    struct FetchData {
        UPIdataClass UPI;
        BankdataClass Bank;
        BOOST_DESCRIBE_CLASS(FetchData, (), (UPI, Bank), (), ())
    };

    // The payout-account fetch: the accounts the server keeps (masked).
    struct FetchUPIBankClass {
        int status = 0;
        std::string message;
        FetchData data;
        BOOST_DESCRIBE_CLASS(FetchUPIBankClass, (), (status, message, data), (), ())
    };

    // Reads a sign-up or e-mail verification answer (keys "status",
    // "register", "message"); no record for text that is not a JSON object.
    static std::optional<Reg_Otp_Response> ReadRegOtpResponse(const std::string& text);

    // ---- The instance -----------------------------------------------------

    // The lobby reaches the client only here.
    static inline Engine::InstanceSlot<WebRequestHandler> instance{"WebRequestHandler"};

    void Awake() override;
    void OnDestroy() override;

    // ---- JSON and GET -----------------------------------------------------

    // Every call ends in exactly one callback, a frame or more later.
    //
    // JSON post with up to two immediate retries after a connection failure.
    // Without network reachability: nothing is sent, a log line, a toast
    // telling the player, and callback("check internet connection", false).
    // After the last failed try: a toast and callback(error text, false);
    // any answer, HTTP error statuses included: callback(answer text, true).
    void Post(std::string url, std::string json, OnRequestProcessed callback);
    // Plain GET. Without network: as Post. A connection or HTTP error:
    // callback(error text, false); else callback(text, true).
    void Get(std::string url, OnRequestProcessed callback);
    // GET whose answer is only logged.
    void GETAPI(std::string GetApiURL);

    // ---- Account server form calls (no retry, no reachability check) -------
    // A transfer that fails (no connection, HTTP status 400 or above) is
    // logged and changes nothing; an answer that does not read is logged and
    // changes nothing. A refusal the player must see is shown as a toast.

    // Sign-up, sends a one-time password: form username, email, password, phone.
    // 200: FormAnswers::SignUpAccepted(message); 401: SignUpRefused(message).
    void RegisterAPI(std::string registerURL, std::string username, std::string c_pwd, std::string mobileNo,
                     std::string email);
    // E-mail verification: form email, otp. 200: the message is logged, then
    // FormAnswers::EmailVerified(email, message); any other status:
    // FormAnswers::EmailRefused(message).
    void VerifyOTp(std::string registerURL, std::string email, std::string OTP);
    // Sign-in: form email, password. 200: "email", "balance", "username" are
    // stored and saved, then FormAnswers::LoginAccepted(user); any other
    // status: FormAnswers::LoginRefused(message).
    void LoginAPI(std::string registerURL, std::string email, std::string password);
    // Password reset request: form email. 200: the answer is logged and
    // FormAnswers::ResetCodeSent(message); other statuses:
    // a toast of its message.
    void GetOTPAPI(std::string OTPURL, std::string email);
    // New password: form email, otp, new_password. 200:
    // FormAnswers::PasswordReset(); other statuses: a toast of its message.
    void ResetPasswordAPI(std::string ResetPwdURL, std::string email, std::string otp, std::string new_password);
    // UPI payout account: form actual_name, upi_address, emailId. 200:
    // FormAnswers::UpiAccountAnswered(); other statuses: a toast of its message.
    void POSTUPIAPI(std::string PostApiURL, std::string actual_name, std::string upi_address, std::string emailId);
    // Bank payout account: form emailId, actual_name, ifsc_code,
    // account_number. 200: FormAnswers::BankAccountSaved(); other statuses:
    // a toast of its message.
    void POSTBankAPI(std::string PostApiURL, std::string actual_name, std::string ifsc_code, std::string account_number,
                     std::string emailId);
    // Withdrawal: form email, amount. 200: FormAnswers::WithdrawAccepted(balance,
    // -1 when the answer has none); other statuses: a toast of its message.
    void WithDrawAPI(std::string withdrawApiURL, std::string email, std::string amount);
    // Payout-account fetch: form emailId; the answer text is logged, and a
    // 200 answer that reads is FormAnswers::PayoutAccountsFetched(data).
    void FetchBankAPI(std::string fetchBankURL, std::string emailId);
    // The same form post to any address; the answer text is logged.
    void FetchWithdrawDataAPI(std::string fetchURL, std::string emailId);
    // Coin-seller list: PUT with the form page=1 and Content-Type
    // application/x-www-form-urlencoded. On a completed transfer the text is
    // logged after "Coin Buy " and handed to `callback` (text, true) for the
    // caller's reader; a failed transfer is logged and calls nothing.
    void CoinSellerList(std::string url, OnRequestProcessed callback);

    // ---- Pictures ----------------------------------------------------------
    // GET a PNG or JPEG. A failure logs "failed to download image" and calls
    // nothing.
    void DownloadSprite(std::string url, OnDownloadComplete callback);
    void DownloadTexture(std::string url, OnTextureDownloadComplete callback);

    // ---- Platform ------------------------------------------------------------
    // The application's version code from the package manager; 2 (after a
    // log line) when the platform call fails.
    static int32_t GetVersionCode();

private:
    Engine::Routine PostRequest(std::string url, std::string json, OnRequestProcessed callback, int attemps);
    Engine::Routine GetRequest(std::string url, OnRequestProcessed callback);
    // The failure of a call made without network.
    Engine::Routine Unreachable(OnRequestProcessed callback);
    // Sends `request` and hands the answer text to `onAnswer` when the
    // transfer succeeded with a status below 400; otherwise logs the error.
    Engine::Routine FormRequest(Engine::Http::Request request, Engine::Callback<std::string> onAnswer);
    Engine::Routine PictureRoutine(std::string url, Engine::Callback<Engine::TextureId> onPicture);
    void StartForm(std::string url, Engine::Http::Form form, Engine::Callback<std::string> onAnswer);
};

} // namespace Com::Kolvar::WebUtils
