/*
 * Answers the account server's requests: sign-up, sign-in, password reset, payout accounts,
 * withdrawals and picture uploads. Handle finds the route, checks method and session, parses the
 * form and passes the fields to one handler. The handlers read their fields first, then validate
 * them, and only then change stored data. Sign-up, password reset and withdrawal each take two
 * requests, joined by a secret that goes out by mail while the store gets only its hash. Both
 * requests must therefore build that hash from the same strings.
 */
#include "backend/AccountService.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "backend/FormData.h"
#include "backend/HttpAnswers.h"
#include "backend/Pictures.h"
#include "backend/Random.h"
#include "backend/RequestFields.h"
#include "backend/SecureFile.h"
#include "backend/Validation.h"
#include "engine/base/Log.h"

namespace Backend {

namespace {

// BodyLimit gives this to each path but the upload.
constexpr size_t kSmallForm = 16 * 1024;
// The picture plus the multipart framing and the text field.
constexpr size_t kUploadForm = Pictures::kMaxUploadBytes + 64 * 1024;
// Checked where a password is chosen, in SignUp and ResetPassword, and not in Login, where a short
// one simply fails to verify. Both refusal texts spell out the 6, so they have to change with this
// value.
constexpr size_t kMinPassword = 6;
constexpr size_t kMaxPassword = 128;

// The route table, the GET check in Handle, the mailed link and the page's form all use this one
// constant, so they cannot drift apart.
const char* const kConfirmPath = "/user/confirmWithdrawal";

// A structural problem of the request itself: HTTP 400, nothing changed.
HttpResponse BadRequest(const std::string& problem) { return HttpAnswers::Account(400, problem, {}, 400); }

// Also builds the plain successes that carry nothing but a message, with status 200. Unlike
// BadRequest it names no HTTP status and leaves that to the default of HttpAnswers::Account.
HttpResponse Refused(int status, const std::string& message) { return HttpAnswers::Account(status, message); }

// Changes ASCII letters only and does not depend on the locale; other bytes, such as those of
// UTF-8 text, pass through unchanged.
std::string Upper(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// "ab***@bank": enough for the owner to recognise, not to copy.
std::string MaskUpi(const std::string& address)
{
    const size_t at = address.find('@');
    if (at == std::string::npos)
        return Validation::Mask(address, 2);
    // The minimum keeps the '@' out of the visible part when the name is short: "a@bank" gives
    // "a***@bank", where a plain two-character cut would give "a@***@bank".
    return address.substr(0, std::min<size_t>(2, at)) + "***" + address.substr(at);
}

// Escapes the title but inserts the body as it is, because the body holds markup. A caller must
// escape whatever request text it puts there, as ConfirmPage and Confirm do.
std::string Page(const std::string& title, const std::string& body)
{
    return "<!doctype html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\">"
           "<title>" +
           Validation::EscapeHtml(title) +
           "</title><style>body{font-family:sans-serif;margin:2em;background:#fff8e7;color:#5a3a22}"
           "button{font-size:1.2em;padding:.6em "
           "1.4em;border-radius:.6em;border:0;background:#22c55e;color:#fff}</style>"
           "</head><body><h1>" +
           Validation::EscapeHtml(title) + "</h1>" + body + "</body></html>";
}

// The sign-in answer's `user`: the keys the client has always read, then
// the player's web-services identity under the names the web-services
// sign-ins use (`id`, `user_id`, `name`, `chip_balance`, `profile_id`,
// `refer_id`, `mobile_number`), its safe, picture and game user id. An older
// reader skips the keys it does not know; a session token can join them.
boost::json::object LoginUser(const Player& player, bool login, const std::string& pictureBase)
{
    // The profile carries its amounts as strings and the outer object as numbers: a balance of
    // 1500 is "1500" in coin_balance but 1500 in balance and chip_balance. A reader may depend on
    // either type, so keep both.
    boost::json::object profile;
    profile["firstname"] = player.name;
    profile["lastname"] = "";
    profile["email"] = player.email;
    profile["cashbalance"] = "0";
    profile["safe_balance"] = std::to_string(player.safeBalance);
    profile["winning_balance"] = "0";
    profile["bonus_amount"] = "0";
    profile["coin_balance"] = std::to_string(player.balance);
    boost::json::object user;
    user["login"] = login;
    user["balance"] = player.balance;
    user["profile"] = std::move(profile);
    user["username"] = player.name;
    user["id"] = player.id;
    user["user_id"] = player.id;
    user["userId"] = player.userKey;
    user["name"] = player.name;
    user["chip_balance"] = player.balance;
    user["safe_balance"] = player.safeBalance;
    user["profile_id"] = player.profileId;
    user["refer_id"] = player.referId;
    user["mobile_number"] = player.phone;
    // The player record holds a relative name such as the "upload/....png" that Upload makes, and
    // the base is added only in answers. No picture gives an empty string rather than the bare
    // base.
    user["profile_pic"] = player.picture.empty() ? std::string() : pictureBase + player.picture;
    return user;
}

} // namespace

// An empty wall_ selects the real clock; a caller can pass its own to control the expiry times.
AccountService::AccountService(Database& database, Credentials& credentials_, Outbox& outbox_,
                               AccountServiceOptions options_, WallClock wall_)
    : players(database), accounts(database), credentials(credentials_), outbox(outbox_), options(std::move(options_)),
      wall(wall_ ? std::move(wall_) : WallClock(RealWallMs))
{}

// Depends on the path alone, so a path that has no route gets the small limit too.
size_t AccountService::BodyLimit(std::string_view, std::string_view path)
{
    return path == "/uploadImage" ? kUploadForm : kSmallForm;
}

HttpResponse AccountService::Handle(const HttpRequest& request)
{
    using Handler = HttpResponse (AccountService::*)(RequestFields&);
    // The password calls also count by the client's address.
    using PeerHandler = HttpResponse (AccountService::*)(RequestFields&, const std::string& peer);
    // The calls that act on a signed-in player's account.
    using SessionHandler = HttpResponse (AccountService::*)(RequestFields&, std::optional<int64_t> caller);
    // Each row sets exactly one of the three pointers. Handle tests the session pointer, then the
    // peer pointer, and otherwise calls handler without a check, so a row with none set would call
    // a null pointer.
    struct Route {
        std::string_view path;
        Handler handler;
        PeerHandler peerHandler = nullptr;
        SessionHandler sessionHandler = nullptr;
    };
    // The confirmation has no session handler: it is opened from a mail, and the code in the link
    // stands in for a sign-in.
    static const std::array<Route, 10> routes = {{
        {"/auth/signUp", &AccountService::SignUp},
        {"/auth/verifyemail", &AccountService::VerifyEmail},
        {"/auth/login", nullptr, &AccountService::Login},
        {"/auth/forgotPassword", &AccountService::ForgotPassword},
        {"/auth/verifyForgetOTP", nullptr, &AccountService::ResetPassword},
        {"/user/UPI", nullptr, nullptr, &AccountService::SaveUpi},
        {"/user/Bank", nullptr, nullptr, &AccountService::SaveBank},
        {"/user/withdrawRequest", nullptr, nullptr, &AccountService::Withdraw},
        {"/user/getfetchBank", nullptr, nullptr, &AccountService::FetchAccounts},
        {kConfirmPath, &AccountService::Confirm},
    }};
    const auto route =
        std::find_if(routes.begin(), routes.end(), [&](const Route& r) { return r.path == request.path; });
    // The upload is not in the table because its handler needs the form itself, for the file part,
    // and the authorization header. For it route is routes.end(), so route must not be
    // dereferenced until upload is ruled out.
    const bool upload = request.path == "/uploadImage";
    if (route == routes.end() && !upload)
        return HttpAnswers::NotFound();
    // Has to come before the POST check, which would refuse it. GET only shows a page with a
    // button and POST does the confirming, so a program that merely opens the link confirms
    // nothing.
    if (request.path == kConfirmPath && request.method == "GET")
        return ConfirmPage(request);
    if (request.method != "POST")
        return HttpAnswers::MethodNotAllowed("POST");
    // Checked before the body is read: without a session nothing of it counts.
    std::optional<int64_t> caller;
    // Testing upload first keeps route from being dereferenced at the end of the table. Without a
    // session service caller stays empty, and AccountOf then goes by the e-mail address in the
    // form.
    if (!upload && route->sessionHandler && options.sessions) {
        SessionCheck check = options.sessions->Check(request.authorization, wall());
        if (!check.playerId)
            return Refused(401, check.problem);
        caller = check.playerId;
    }
    std::string problem;
    auto form = FormData::Parse(request.contentType, request.body, &problem);
    if (!form)
        return BadRequest("The request is not a form: " + problem);
    if (upload)
        return Upload(*form, request.authorization);
    RequestFields fields(*form);
    if (route->sessionHandler)
        return (this->*(route->sessionHandler))(fields, caller);
    if (route->peerHandler)
        return (this->*(route->peerHandler))(fields, request.peerAddress);
    return (this->*(route->handler))(fields);
}

// The address must already be normalized, since it goes into the hash and the later check hashes
// the normalized form. The purpose goes in as well, so a sign-up code does not pass as a reset
// code. False means that storing or sending failed.
bool AccountService::SendOtp(const std::string& email, const std::string& purpose, const std::string& subject)
{
    const std::string otp = Credentials::NewOtp();
    // Whole minutes, for the mail text only: 600000 ms reads as 10 and 90000 ms as 1. The expiry
    // itself uses the exact milliseconds.
    const int64_t minutes = options.otpLifetimeMs / 60000;
    // Stored before it is sent, so no code goes out that the server could not check.
    if (!accounts.SaveOtp(email, purpose, credentials.HashOtp(email, purpose, otp), wall() + options.otpLifetimeMs))
        return false;
    return outbox.Send(email, subject, otp,
                       "Your one-time password is " + otp + ". It expires in " + std::to_string(minutes) + " minutes.");
}

// ---- Sign-up, sign-in, reset ------------------------------------------------------

HttpResponse AccountService::SignUp(RequestFields& fields)
{
    auto username = fields.Text("username", 256);
    auto emailText = fields.Text("email", 320);
    auto password = fields.Text("password", kMaxPassword);
    auto phone = fields.Text("phone", 64);
    // One check covers all the reads above; the values may be dereferenced only after it.
    if (!fields.Ok())
        return BadRequest(fields.Problem());
    // Stays false even in the 200 answer, because the account does not exist until VerifyEmail
    // creates it.
    boost::json::object notRegistered;
    notRegistered["register"] = false;
    auto refuse = [&](const std::string& message) { return HttpAnswers::Account(401, message, notRegistered); };
    auto email = Validation::NormalizeEmail(*emailText);
    if (!email)
        return refuse("Enter a valid e-mail address");
    if (!Validation::IsDisplayText(*username, 32))
        return refuse("Enter a user name of up to 32 characters");
    if (password->size() < kMinPassword)
        return refuse("The password needs at least 6 characters");
    if (!Validation::IsDigits(*phone, 10, 15))
        return refuse("Enter a phone number of 10 to 15 digits");
    // These two lookups give an early, clear answer but reserve nothing. The address or the number
    // can be taken before the code comes back, and VerifyEmail then passes on the refusal of
    // CreateAccount.
    if (players.ByEmail(*email))
        return refuse("This e-mail address is already registered");
    if (players.ByPhone(*phone))
        return refuse("This phone number is already registered");
    // Only the hash of the password goes into the waiting sign-up. That record is written before
    // the code is sent, so a code that arrives has a sign-up to complete.
    auto hash = Credentials::HashPassword(*password);
    if (!hash || !accounts.SavePendingSignup(PendingSignup{*email, *username, *phone, *hash}, wall()))
        return HttpAnswers::Account(500, "The sign-up could not be stored", notRegistered, 500);
    if (!SendOtp(*email, "signup", "Your Zorel sign-up code"))
        return HttpAnswers::Account(500, "The one-time password could not be sent", notRegistered, 500);
    std::string sent = "We sent a one-time password to " + *email;
    if (outbox.ShowsCodesOnTerminal())
        sent +=
            ". This development server keeps its mail in " + outbox.File() + " and printed the code in its terminal.";
    return HttpAnswers::Account(200, sent, notRegistered);
}

HttpResponse AccountService::VerifyEmail(RequestFields& fields)
{
    auto emailText = fields.Text("email", 320);
    auto otp = fields.Text("otp", 16);
    if (!fields.Ok())
        return BadRequest(fields.Problem());
    boost::json::object registered;
    registered["register"] = false;
    auto email = Validation::NormalizeEmail(*emailText);
    if (!email)
        return HttpAnswers::Account(401, "Enter a valid e-mail address", registered);
    // Compares hashes, built from the same address and purpose as in SendOtp. Only Accepted goes
    // on; the other results return with register still false.
    switch (accounts.CheckOtp(*email, "signup", credentials.HashOtp(*email, "signup", *otp), wall(),
                              options.maxOtpAttempts)) {
    case OtpCheck::Accepted: break;
    case OtpCheck::Wrong: return HttpAnswers::Account(401, "The one-time password is wrong", registered);
    case OtpCheck::Expired:
        return HttpAnswers::Account(401, "The one-time password has expired; sign up again", registered);
    case OtpCheck::Missing:
        return HttpAnswers::Account(401, "No sign-up is waiting for this e-mail address", registered);
    }
    // An accepted code does not prove that the sign-up record is still there, so this is checked
    // on its own.
    auto pending = accounts.PendingFor(*email);
    if (!pending)
        return HttpAnswers::Account(401, "No sign-up is waiting for this e-mail address", registered);
    std::string refusal;
    // The account is built from the stored sign-up and not from this request, which brings only
    // the address and the code.
    auto created = players.CreateAccount(
        NewAccount{pending->email, pending->username, pending->phone, pending->passwordHash, options.startingBalance},
        wall(), &refusal);
    if (!created)
        return HttpAnswers::Account(401, refusal, registered);
    // Dropped only once the account exists, so a refused creation leaves the waiting sign-up in
    // place.
    accounts.DropPendingSignup(*email);
    registered["register"] = true;
    return HttpAnswers::Account(200, "Your e-mail address is verified; you can sign in", registered);
}

HttpResponse AccountService::Login(RequestFields& fields, const std::string& peer)
{
    auto emailText = fields.Text("email", 320);
    auto password = fields.Text("password", kMaxPassword);
    if (!fields.Ok())
        return BadRequest(fields.Problem());
    // A malformed address, an unknown one and a wrong password all get this text, so the answer
    // does not say which part was wrong.
    const std::string wrong = "Wrong e-mail address or password";
    auto email = Validation::NormalizeEmail(*emailText);
    if (!email)
        return Refused(401, wrong);
    const int64_t now = wall();
    // Comes before the lookup and the password check: during the wait even the right password is
    // refused, and the attempt is not passed to Failed.
    if (const int64_t wait = throttle.WaitMs(*email, peer, now); wait > 0)
        return Refused(401, LoginThrottle::RefusalText(wait));
    auto player = players.ByEmail(*email);
    // An unknown address counts as a failure just like a wrong password, under both the address
    // and the peer.
    if (!player || !Credentials::VerifyPassword(player->passwordHash, *password)) {
        throttle.Failed(*email, peer, now);
        return Refused(401, wrong);
    }
    throttle.Succeeded(*email, peer);
    boost::json::object user = LoginUser(*player, true, options.pictureBase);
    // Adds to the finished user object. Without a session service the answer is the same but lacks
    // these keys.
    if (options.sessions)
        options.sessions->AddSignInKeys(user, *player, now);
    boost::json::object extra;
    extra["user"] = std::move(user);
    return HttpAnswers::Account(200, "Signed in", std::move(extra));
}

HttpResponse AccountService::ForgotPassword(RequestFields& fields)
{
    auto emailText = fields.Text("email", 320);
    if (!fields.Ok())
        return BadRequest(fields.Problem());
    auto email = Validation::NormalizeEmail(*emailText);
    if (!email)
        return Refused(401, "Enter a valid e-mail address");
    // The same answer either way, so the call does not tell who has an account.
    if (players.ByEmail(*email) && !SendOtp(*email, "reset", "Your Zorel password reset code"))
        return HttpAnswers::Account(500, "The one-time password could not be sent", {}, 500);
    return Refused(200, "If an account uses this e-mail address, we sent a one-time password to it");
}

HttpResponse AccountService::ResetPassword(RequestFields& fields, const std::string& peer)
{
    auto emailText = fields.Text("email", 320);
    auto otp = fields.Text("otp", 16);
    auto password = fields.Text("new_password", kMaxPassword);
    if (!fields.Ok())
        return BadRequest(fields.Problem());
    auto email = Validation::NormalizeEmail(*emailText);
    if (!email)
        return Refused(401, "Enter a valid e-mail address");
    // Checked before the one-time password, so a weak choice does not use it up.
    if (password->size() < kMinPassword)
        return Refused(401, "The password needs at least 6 characters");
    // Missing shares its text with Wrong. ForgotPassword makes a code only for an address that has
    // an account, so a text of its own would tell which addresses have none.
    switch (accounts.CheckOtp(*email, "reset", credentials.HashOtp(*email, "reset", *otp), wall(),
                              options.maxOtpAttempts)) {
    case OtpCheck::Accepted: break;
    case OtpCheck::Expired: return Refused(401, "The one-time password has expired; ask for a new one");
    case OtpCheck::Wrong:
    case OtpCheck::Missing: return Refused(401, "The one-time password is wrong");
    }
    auto player = players.ByEmail(*email);
    auto hash = Credentials::HashPassword(*password);
    // Both the lookup and the hashing can fail, so they are tested before the player's id and the
    // hash are used.
    if (!player || !hash || !players.SetPassword(player->id, *hash))
        return HttpAnswers::Account(500, "The password could not be changed", {}, 500);
    // Tells the throttle what Login tells it after a correct password, since the mailed code has
    // shown who is asking.
    throttle.Succeeded(*email, peer);
    return Refused(200, "Your password was changed");
}

// ---- Payouts ---------------------------------------------------------------------

std::optional<Player> AccountService::AccountOf(std::string_view emailText, std::optional<int64_t> caller,
                                                HttpResponse& refusal)
{
    // CreateAccount receives the address in normalized form, so the request's text must take that
    // form before it is looked up or compared.
    auto email = Validation::NormalizeEmail(emailText);
    // Without a session the address alone picks the account, and a malformed one gets the same 404
    // as an unknown one. The refusal is written only when no player is returned.
    if (!caller) {
        auto player = email ? players.ByEmail(*email) : std::nullopt;
        if (!player)
            refusal = Refused(404, "No account uses this e-mail address");
        return player;
    }
    // With a session its player id picks the account; the address in the form only has to agree
    // with it.
    auto player = players.ById(*caller);
    if (!player) {
        refusal = Refused(401, "Your player is not known here any more; sign in again");
        return std::nullopt;
    }
    // Payouts are confirmed by mail: a guest has no address to confirm from.
    if (player->email.empty()) {
        refusal = Refused(403, "Payouts need an account with an e-mail address: sign up first");
        return std::nullopt;
    }
    // Another account's address is refused, not quietly replaced: nothing
    // moves for a request that names someone else.
    if (!email || *email != player->email) {
        refusal = Refused(403, "This request names another account than the one signed in");
        return std::nullopt;
    }
    return player;
}

HttpResponse AccountService::SaveUpi(RequestFields& fields, std::optional<int64_t> caller)
{
    auto name = fields.Text("actual_name", 256);
    auto address = fields.Text("upi_address", 330);
    auto emailText = fields.Text("emailId", 320);
    if (!fields.Ok())
        return BadRequest(fields.Problem());
    if (!Validation::IsDisplayText(*name, 64))
        return Refused(400, "Enter the account holder's name");
    if (!Validation::IsUpiAddress(*address))
        return Refused(400, "Enter a valid UPI address");
    // Filled in by AccountOf when it finds no usable account. The format checks above come first,
    // so a badly formed entry is refused without any lookup.
    HttpResponse refusal;
    auto player = AccountOf(*emailText, caller, refusal);
    if (!player)
        return refusal;
    if (!accounts.SaveUpi(player->id, UpiAccount{*name, *address}, wall()))
        return HttpAnswers::Account(500, "The UPI address could not be stored", {}, 500);
    return Refused(200, "UPI address saved");
}

HttpResponse AccountService::SaveBank(RequestFields& fields, std::optional<int64_t> caller)
{
    auto emailText = fields.Text("emailId", 320);
    auto name = fields.Text("actual_name", 256);
    auto ifsc = fields.Text("ifsc_code", 32);
    auto number = fields.Text("account_number", 64);
    if (!fields.Ok())
        return BadRequest(fields.Problem());
    // Raised to capitals before the check, and stored that way: "abcd0123456" becomes
    // "ABCD0123456".
    const std::string code = Upper(*ifsc);
    if (!Validation::IsDisplayText(*name, 64))
        return Refused(400, "Enter the account holder's name");
    if (!Validation::IsIfsc(code))
        return Refused(400, "Enter a valid IFSC code");
    // Checked and stored as text, not as a number, so leading zeros survive.
    if (!Validation::IsDigits(*number, 6, 18))
        return Refused(400, "Enter an account number of 6 to 18 digits");
    HttpResponse refusal;
    auto player = AccountOf(*emailText, caller, refusal);
    if (!player)
        return refusal;
    if (!accounts.SaveBank(player->id, BankAccount{*name, code, *number}, wall()))
        return HttpAnswers::Account(500, "The bank account could not be stored", {}, 500);
    return Refused(200, "Bank account saved");
}

HttpResponse AccountService::Withdraw(RequestFields& fields, std::optional<int64_t> caller)
{
    auto emailText = fields.Text("email", 320);
    // The range here is about the form: outside it the request counts as malformed. The minimum
    // below is a rule of the service and gets a message that names the figure.
    auto amount = fields.WholeText("amount", 0, 1'000'000'000'000);
    if (!fields.Ok())
        return BadRequest(fields.Problem());
    if (*amount < options.minimumWithdrawal)
        return Refused(400, "The smallest withdrawal is " + std::to_string(options.minimumWithdrawal) + " coins");
    HttpResponse refusal;
    auto player = AccountOf(*emailText, caller, refusal);
    if (!player)
        return refusal;
    const int64_t now = wall();
    // Must run before the new request, so that coins held by requests left unconfirmed too long
    // are back in the balance first. With 500 free and 300 in such a hold, the player can ask for
    // up to 800. Both calls use the same time.
    accounts.RefundUnconfirmed(player->id, now, options.confirmLifetimeMs);
    // The plain code goes only into the mail. Its hash uses the fixed words "withdrawal" and
    // "confirm", which Confirm has to repeat; the request's id is not part of the hash and travels
    // beside it.
    const std::string code = Random::Hex(16);
    auto outcome = accounts.RequestWithdrawal(player->id, *amount, options.minimumWithdrawal,
                                              credentials.HashOtp("withdrawal", "confirm", code), now);
    if (!outcome.accepted)
        return Refused(400, outcome.message);
    // The names id and code are the ones that ConfirmPage reads. Hex digits need no URL encoding,
    // so the code can be appended as it is.
    const std::string link = options.publicBase + kConfirmPath + "?id=" + std::to_string(outcome.id) + "&code=" + code;
    const bool mailed = outbox.Send(player->email, "Confirm your Zorel withdrawal", code,
                                    "A withdrawal of " + std::to_string(*amount) + " coins to " + outcome.destination +
                                        " was requested. To confirm it, open " + link +
                                        ". If you did not ask for it, ignore this mail: the coins return to your "
                                        "balance within 24 hours.");
    // Without the mail nobody can confirm; the coins come back at expiry.
    if (!mailed)
        return HttpAnswers::Account(500, "The confirmation mail could not be sent", {}, 500);
    // The balance after the hold, so the client shows the server's figure.
    boost::json::object extra;
    extra["balance"] = outcome.balance;
    return HttpAnswers::Account(200,
                                "Withdrawal of " + std::to_string(*amount) +
                                    " coins requested; confirm it with the link we sent to " + player->email,
                                std::move(extra));
}

HttpResponse AccountService::FetchAccounts(RequestFields& fields, std::optional<int64_t> caller)
{
    auto emailText = fields.Text("emailId", 320);
    if (!fields.Ok())
        return BadRequest(fields.Problem());
    HttpResponse refusal;
    auto player = AccountOf(*emailText, caller, refusal);
    if (!player)
        return refusal;
    // A kind of account that was never saved gets no key, so a player with neither receives an
    // empty data object and still status 200.
    boost::json::object data;
    if (auto upi = accounts.UpiOf(player->id)) {
        boost::json::object entry;
        entry["id"] = 1;
        entry["actual_name"] = upi->actualName;
        // The address and the bank number below leave only in masked form. A client can show them
        // but cannot use them to fill in SaveUpi or SaveBank again.
        entry["upi_address"] = MaskUpi(upi->upiAddress);
        data["UPI"] = std::move(entry);
    }
    if (auto bank = accounts.BankOf(player->id)) {
        boost::json::object entry;
        entry["ifsc_code"] = bank->ifscCode;
        entry["account_number"] = Validation::Mask(bank->accountNumber, 4);
        entry["actual_name"] = bank->actualName;
        data["Bank"] = std::move(entry);
    }
    boost::json::object extra;
    extra["data"] = std::move(data);
    return HttpAnswers::Account(200, "Payout accounts", std::move(extra));
}

// ---- Withdrawal confirmation ---------------------------------------------------

HttpResponse AccountService::ConfirmPage(const HttpRequest& request)
{
    // One page for each way the link can be malformed, with no hint as to which part was wrong.
    const auto invalid = [] {
        return HttpAnswers::Html(400,
                                 Page("This link is not valid", "<p>Open the link exactly as the mail gives it.</p>"));
    };
    auto query = FormData::ParseUrlEncoded(request.query);
    if (!query)
        return invalid();
    RequestFields fields(*query);
    // Only the shape of the id and the code is checked here. Nothing is looked up, so a
    // well-formed link with a wrong code still gets the button and is refused by Confirm.
    auto id = fields.WholeText("id", 1, INT64_MAX);
    auto code = fields.Text("code", 64);
    if (!fields.Ok() || !Validation::IsToken(*code))
        return invalid();
    // The hidden fields carry both values into the POST. With no enctype a browser sends them
    // URL-encoded, and Handle parses that like any other form before it calls Confirm.
    const std::string form = "<form method=\"post\" action=\"" + std::string(kConfirmPath) +
                             "\"><input type=\"hidden\" name=\"id\" value=\"" + std::to_string(*id) +
                             "\"><input type=\"hidden\" name=\"code\" value=\"" + Validation::EscapeHtml(*code) +
                             "\"><p><button type=\"submit\">Confirm the withdrawal</button></p></form>";
    return HttpAnswers::Html(200, Page("Confirm your withdrawal", form));
}

// Answers with pages instead of JSON, because the form of ConfirmPage posts here from a browser.
HttpResponse AccountService::Confirm(RequestFields& fields)
{
    auto id = fields.WholeText("id", 1, INT64_MAX);
    // Needs no token check as in ConfirmPage, since the code is only hashed here and not written
    // into a page.
    auto code = fields.Text("code", 64);
    if (!fields.Ok())
        return HttpAnswers::Html(
            400, Page("This confirmation is not valid", "<p>" + Validation::EscapeHtml(fields.Problem()) + "</p>"));
    switch (accounts.ConfirmWithdrawal(*id, credentials.HashOtp("withdrawal", "confirm", *code), wall(),
                                       options.confirmLifetimeMs)) {
    // A second press of the button or a reload shows the same success page instead of an error.
    case ConfirmCheck::Confirmed:
    case ConfirmCheck::AlreadyConfirmed:
        return HttpAnswers::Html(200, Page("Withdrawal confirmed", "<p>Your withdrawal will be paid out.</p>"));
    case ConfirmCheck::Expired:
        return HttpAnswers::Html(410, Page("This link has expired", "<p>The coins went back to your balance.</p>"));
    // Leaves the switch for the 400 page below.
    case ConfirmCheck::Wrong: break;
    }
    return HttpAnswers::Html(
        400, Page("This confirmation is not valid", "<p>Open the link exactly as the mail gives it.</p>"));
}

// ---- Upload ------------------------------------------------------------------------

HttpResponse AccountService::Upload(const FormData& form, const std::string& authorization)
{
    // A part without a file name is a plain text field, so it counts as a missing picture even
    // when it is called avatar.
    const FormPart* avatar = form.Find("avatar");
    if (!avatar || !avatar->fileName)
        return BadRequest("avatar is missing");
    RequestFields fields(form);
    // The value is not used. The read is there for its check, which can still make Ok() false.
    fields.Text("username", 64, true);
    // Optional: the player the picture belongs to. Without it the picture
    // is only stored, as before.
    auto owner = fields.Text("user_id", 32, true);
    if (!fields.Ok())
        return BadRequest(fields.Problem());
    std::optional<Player> player;
    if (!owner->empty()) {
        // At most 15 digits always fit into 64 bits, so stoll cannot throw. Anything else, such as
        // "12a", becomes 0, for which no player is looked up.
        const auto id = Validation::IsDigits(*owner, 1, 15) ? std::stoll(*owner) : 0;
        // A picture becomes a player's only through that player's session.
        if (options.sessions) {
            // Checked here and not in Handle, because only an upload that names a player needs a
            // session.
            SessionCheck check = options.sessions->Check(authorization, wall());
            if (!check.playerId)
                return Refused(401, check.problem);
            if (*check.playerId != id)
                return Refused(403, "This request names another player than the one signed in");
        }
        player = id > 0 ? players.ById(id) : std::nullopt;
        if (!player)
            return Refused(404, "Unknown player");
    }
    std::string problem;
    if (!Pictures::CheckUpload(avatar->value, &problem))
        return BadRequest(problem);
    // A random name keeps uploads from overwriting each other, and the client's own file name does
    // not reach the file system.
    const std::string name = "upload/" + Random::Hex(16) + ".png";
    {
        // Writing and pruning share one lock, so two uploads do not prune the folder at the same
        // time. The lock ends with this block, before the player record changes.
        std::lock_guard lock(uploadMutex);
        if (!SecureFile::Write(options.pictureFolder + "/" + name, avatar->value, &problem)) {
            // The log gets the detail; the client gets only a general message.
            Engine::Log::Line("account: upload not stored: " + problem);
            return HttpAnswers::Account(500, "The picture could not be stored", {}, 500);
        }
        // The new file is not yet linked to its player here, so the list of used pictures does not
        // cover it. Its fresh write time sorts it last, and pruning starts with the oldest.
        PruneUploads();
    }
    // Linked only after the file is on disk, so a failed write leaves the player's old picture in
    // place. If the linking fails, the file stays as an unused one and falls under the limit of
    // PruneUploads.
    if (player && !players.SetPicture(player->id, name))
        return HttpAnswers::Account(500, "The picture could not be linked to the player", {}, 500);
    boost::json::object data;
    data["url"] = options.pictureBase + name;
    boost::json::object extra;
    extra["data"] = std::move(data);
    return HttpAnswers::Account(200, "Image uploaded", std::move(extra));
}

void AccountService::PruneUploads()
{
    namespace fs = std::filesystem;
    // Errors are collected here and ignored, since an upload should not fail over old files. A
    // folder that cannot be opened simply gives no entries.
    std::error_code ec;
    // A player's own picture stays whatever its age; the limit applies to
    // the pictures nobody shows.
    const std::set<std::string> inUse = players.PicturesInUse("upload/");
    std::vector<std::pair<fs::file_time_type, fs::path>> files;
    for (const auto& entry : fs::directory_iterator(fs::path(options.pictureFolder) / "upload", ec)) {
        // The prefix must match the name that Upload stores with the player; otherwise pictures in
        // use would count as unused and could be removed.
        if (entry.is_regular_file(ec) && !inUse.contains("upload/" + entry.path().filename().string()))
            files.emplace_back(entry.last_write_time(ec), entry.path());
    }
    if (files.size() <= options.maxUploads)
        return;
    // The pairs compare by write time first and by path when the times are equal, so the oldest
    // files come first.
    std::sort(files.begin(), files.end());
    // Written as a sum because sizes are unsigned and a difference could wrap. With 5 files and a
    // limit of 3 it removes indexes 0 and 1 and keeps the three newest.
    for (size_t i = 0; i + options.maxUploads < files.size(); ++i)
        fs::remove(files[i].second, ec);
}

} // namespace Backend
