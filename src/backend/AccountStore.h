#pragma once
// What the account server keeps besides players: sign-ups waiting for their
// one-time password, one-time passwords (as keyed hashes, never in clear),
// payout accounts and withdrawal requests. Any thread (through Database).

#include <optional>
#include <string>
#include <vector>

#include "backend/Database.h"

namespace Backend {

struct PendingSignup {
    std::string email;
    std::string username;
    std::string phone;
    std::string passwordHash;
};

enum class OtpCheck { Accepted, Wrong, Expired, Missing };

struct UpiAccount {
    std::string actualName;
    std::string upiAddress;
};

struct BankAccount {
    std::string actualName;
    std::string ifscCode;
    std::string accountNumber;
};

struct WithdrawalOutcome {
    bool accepted = false;
    std::string message;
    int64_t balance = 0;
    // Set when accepted: the request's id and where it pays to.
    int64_t id = 0;
    std::string destination;
};

enum class ConfirmCheck { Confirmed, AlreadyConfirmed, Wrong, Expired };

class AccountStore {
public:
    explicit AccountStore(Database& database_) : database(database_) {}

    // Replaces the waiting sign-up of `signup.email` and its password.
    bool SavePendingSignup(const PendingSignup& signup, int64_t nowMs);
    std::optional<PendingSignup> PendingFor(const std::string& email);
    bool DropPendingSignup(const std::string& email);

    // Stores the hash of a new one-time password for (email, purpose),
    // replacing an earlier one, valid until `expiresAtMs`.
    bool SaveOtp(const std::string& email, const std::string& purpose, const std::string& otpHash, int64_t expiresAtMs);
    // Compares `otpHash` in constant time. A wrong guess counts; after
    // `maxAttempts` wrong guesses (or once expired) the password is gone.
    // An accepted password is used up.
    OtpCheck CheckOtp(const std::string& email, const std::string& purpose, const std::string& otpHash, int64_t nowMs,
                      int maxAttempts);

    bool SaveUpi(int64_t playerId, const UpiAccount& account, int64_t nowMs);
    bool SaveBank(int64_t playerId, const BankAccount& account, int64_t nowMs);
    std::optional<UpiAccount> UpiOf(int64_t playerId);
    std::optional<BankAccount> BankOf(int64_t playerId);

    // Takes `amount` from the balance into a withdrawal to the player's
    // payout account (UPI first, else bank) that waits for the owner's
    // confirmation (`confirmHash` of the code mailed to them). Refused,
    // changing nothing, below `minimum`, beyond the balance or without an
    // account.
    WithdrawalOutcome RequestWithdrawal(int64_t playerId, int64_t amount, int64_t minimum,
                                        const std::string& confirmHash, int64_t nowMs);
    // Confirms withdrawal `id` when `confirmHash` is its code's (constant
    // time) and it is younger than `lifetimeMs`; an expired one is refunded.
    ConfirmCheck ConfirmWithdrawal(int64_t id, const std::string& confirmHash, int64_t nowMs, int64_t lifetimeMs);
    // Gives back the coins of withdrawals never confirmed within
    // `lifetimeMs`; of one player, or of all when `playerId` is 0. Answers
    // how many were refunded.
    int RefundUnconfirmed(int64_t playerId, int64_t nowMs, int64_t lifetimeMs);

private:
    Database& database;
};

} // namespace Backend
