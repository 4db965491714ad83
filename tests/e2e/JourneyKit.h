#pragma once
// What the whole-journey tests share: the mail the backend "sent" (its
// outbox file), what the account server, the web services and the balance
// service each say a player holds, accounts made through the account server
// itself, the lobby's sign-up and sign-in driven through the control
// channel, and the coin ledger of the backend's own store. Every wait is
// bounded.

#include <cstdint>
#include <optional>
#include <string>

#include <boost/json/value.hpp>

#include "e2e/BackendProcess.h"
#include "e2e/ClientState.h"
#include "e2e/ControlledClient.h"

namespace E2e {

const boost::json::value* Member(const boost::json::value* value, const char* key);
std::optional<std::string> TextOf(const boost::json::value* value);
// A JSON number as a whole number; nothing otherwise.
std::optional<int64_t> WholeOf(const boost::json::value* value);

// Member `field` of the last message the backend mailed to `email`; empty when none.
std::string LastMailField(const std::string& outboxFile, const std::string& email, const char* field);

// The status and body of a GET (or a POST of `body`) to an HTTPS `url` of
// the backend, trusting only `caFile`, with the session `token` when given;
// status 0 when no answer came.
struct HttpsAnswer {
    long status = 0;
    std::string body;
};
HttpsAnswer HttpsCall(const std::string& url, const std::string& caFile, const std::string* body = nullptr,
                      const char* contentType = "application/x-www-form-urlencoded", const std::string& token = {});

// GETs (or POSTs `body` to) an HTTPS `url` of the backend, trusting only
// `caFile`, with the session `token` when given; the body, or nothing on
// any failure or non-200 status.
std::optional<std::string> Https(const std::string& url, const std::string& caFile, const std::string* body = nullptr,
                                 const char* contentType = "application/x-www-form-urlencoded",
                                 const std::string& token = {});

struct Account {
    std::string name;
    std::string email;
    std::string password;
    std::string phone;
};

// Signs `account` up and verifies it through the account server, as the
// lobby would; false when any step is refused.
bool CreateAccount(const BackendEndpoints& backend, const std::string& outboxFile, const Account& account);

// What the account server's sign-in answers for `account`: its `user`.
std::optional<boost::json::value> SignedInUser(const BackendEndpoints& backend, const Account& account);

struct WalletFigures {
    int64_t balance = -1;
    int64_t safe = -1;
    bool operator==(const WalletFigures&) const = default;
};

// The account server's figures (its sign-in answer's balance and safe).
std::optional<WalletFigures> AccountFigures(const BackendEndpoints& backend, const Account& account);
// The web services' figures for `userId` (a safe deposit of nothing), asked
// with that player's session `token`.
std::optional<WalletFigures> WebFigures(const BackendEndpoints& backend, const std::string& userId,
                                        const std::string& token);

// Signs in through the lobby's sign-in panel and waits for home to show
// `name`; false (after the wait) otherwise.
bool SignInThroughTheLobby(ControlledClient& client, const Account& account, double seconds = 20);

// The coins of the backend's store that players hold or that are held for
// them (balances, safes, open and settled stakes net of payouts, held and
// paid-out withdrawals, coins spent on diamonds) less the coins paid in
// through credited orders, and how many players exist. Every new player
// adds its starting coins; nothing else may change the total.
struct Ledger {
    int64_t coins = 0;
    int64_t players = 0;
};
std::optional<Ledger> ReadLedger(const std::string& databaseFile);

} // namespace E2e
