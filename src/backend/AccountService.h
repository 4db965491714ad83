#pragma once
// The account server (plain HTTP, form bodies): sign-up with a one-time
// password by e-mail, e-mail verification, sign-in, password reset, payout
// accounts, withdrawal requests and picture upload. Refusals travel as
// answers (HTTP 200 with the status and message the client shows); a body
// that is not a form, or lacks a field, is answered with HTTP 400. Any
// server thread.
//
// With sessions, the payout calls and an upload for a player need the
// caller's session (an Authorization header) and act only on its account;
// the e-mail address the body names must be that account's. A withdrawal
// still only holds the coins until the owner confirms it through a link
// mailed to that address.

#include <mutex>
#include <string>
#include <string_view>

#include "backend/AccountStore.h"
#include "backend/Clocks.h"
#include "backend/Credentials.h"
#include "backend/Database.h"
#include "backend/HttpMessage.h"
#include "backend/LoginThrottle.h"
#include "backend/Outbox.h"
#include "backend/PlayerStore.h"
#include "backend/SessionTokens.h"

namespace Backend {

class FormData;
class RequestFields;

struct AccountServiceOptions {
    // Where uploads are written ("<folder>/upload/…png").
    std::string pictureFolder;
    // Prefix of picture addresses ("https://127.0.0.1:P/pictures/").
    std::string pictureBase;
    // This server's own address, for the links in mails.
    std::string publicBase;
    int64_t startingBalance = 10000;
    int64_t otpLifetimeMs = 10 * 60 * 1000;
    int maxOtpAttempts = 5;
    int64_t minimumWithdrawal = 300;
    int64_t confirmLifetimeMs = 24 * 60 * 60 * 1000;
    // Uploads kept; the oldest go first.
    size_t maxUploads = 100;
    // Hands out sessions at sign-in and checks them on the payout calls and
    // on uploads for a player. None (development): the body names the account.
    const SessionTokens* sessions = nullptr;
};

class AccountService {
public:
    // Every reference must outlive the service.
    AccountService(Database& database, Credentials& credentials, Outbox& outbox, AccountServiceOptions options,
                   WallClock wall = {});

    // Answers one request; never throws out (the server answers 500 then).
    HttpResponse Handle(const HttpRequest& request);
    // Uploads may carry a picture; every other form is small.
    static size_t BodyLimit(std::string_view method, std::string_view path);

private:
    HttpResponse SignUp(RequestFields& fields);
    HttpResponse VerifyEmail(RequestFields& fields);
    HttpResponse Login(RequestFields& fields, const std::string& peer);
    HttpResponse ForgotPassword(RequestFields& fields);
    HttpResponse ResetPassword(RequestFields& fields, const std::string& peer);
    // The payout calls get the session's player id (none: sessions off).
    HttpResponse SaveUpi(RequestFields& fields, std::optional<int64_t> caller);
    HttpResponse SaveBank(RequestFields& fields, std::optional<int64_t> caller);
    HttpResponse Withdraw(RequestFields& fields, std::optional<int64_t> caller);
    HttpResponse FetchAccounts(RequestFields& fields, std::optional<int64_t> caller);
    HttpResponse Upload(const FormData& form, const std::string& authorization);
    HttpResponse ConfirmPage(const HttpRequest& request);
    HttpResponse Confirm(RequestFields& fields);

    // Sends a fresh one-time password for (email, purpose); false when the
    // mail cannot be written.
    bool SendOtp(const std::string& email, const std::string& purpose, const std::string& subject);
    // The account a payout call acts on: the session's, when `emailText`
    // names it; without sessions the one it names. None, and `refusal`
    // set, otherwise.
    std::optional<Player> AccountOf(std::string_view emailText, std::optional<int64_t> caller, HttpResponse& refusal);
    void PruneUploads();

    PlayerStore players;
    AccountStore accounts;
    Credentials& credentials;
    Outbox& outbox;
    AccountServiceOptions options;
    WallClock wall;
    LoginThrottle throttle;
    std::mutex uploadMutex;
};

} // namespace Backend
