/*
 * Reads and writes the rows behind sign-ups, one-time passwords, payout accounts and withdrawals,
 * running each operation as one callback handed to the shared Database. When that run yields no
 * result, the method falls back to its negative answer, so a storage failure looks to the caller
 * like a refusal or a missing row. Operations that read a row and then act on it do both inside
 * one transaction, which rolls back on every return before its commit. A withdrawal moves from the
 * balance into an unconfirmed row, and from there either to pending by confirmation or back to the
 * balance by a refund.
 */
#include "backend/AccountStore.h"

#include <vector>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sodium.h>

#include "backend/Validation.h"

namespace Backend {

// The callback returns an optional of its own, so the result is nested: the outer one is empty
// when the run failed, the inner one when no row has this address. Both come out as nullopt, and
// the caller cannot tell them apart.
std::optional<PendingSignup> AccountStore::PendingFor(const std::string& email)
{
    auto found = database.Run("pending sign-up", [&](SQLite::Database& db) -> std::optional<PendingSignup> {
        SQLite::Statement query(db,
                                "SELECT email, username, phone, password_hash FROM pending_signups WHERE email = ?");
        query.bind(1, email);
        if (!query.executeStep())
            return std::nullopt;
        return PendingSignup{query.getColumn(0).getString(), query.getColumn(1).getString(),
                             query.getColumn(2).getString(), query.getColumn(3).getString()};
    });
    return found ? *found : std::nullopt;
}

// A second sign-up with the same address overwrites the first one whole, including name, phone and
// password hash, so the latest form wins.
bool AccountStore::SavePendingSignup(const PendingSignup& signup, int64_t nowMs)
{
    auto done = database.Run("save sign-up", [&](SQLite::Database& db) {
        SQLite::Statement upsert(
            db, "INSERT OR REPLACE INTO pending_signups(email, username, phone, password_hash, created_at) "
                "VALUES(?, ?, ?, ?, ?)");
        upsert.bind(1, signup.email);
        upsert.bind(2, signup.username);
        upsert.bind(3, signup.phone);
        upsert.bind(4, signup.passwordHash);
        upsert.bind(5, nowMs);
        upsert.exec();
        return true;
    });
    return done.value_or(false);
}

// Deleting an address that has no waiting sign-up still answers true; false means only that the
// statement did not run.
bool AccountStore::DropPendingSignup(const std::string& email)
{
    auto done = database.Run("drop sign-up", [&](SQLite::Database& db) {
        SQLite::Statement erase(db, "DELETE FROM pending_signups WHERE email = ?");
        erase.bind(1, email);
        erase.exec();
        return true;
    });
    return done.value_or(false);
}

bool AccountStore::SaveOtp(const std::string& email, const std::string& purpose, const std::string& otpHash,
                           int64_t expiresAtMs)
{
    auto done = database.Run("save one-time password", [&](SQLite::Database& db) {
        // The replaced row starts again at 0 attempts, so a newly sent password gets the full
        // number of guesses however many were spent on the one before.
        SQLite::Statement upsert(db, "INSERT OR REPLACE INTO otps(email, purpose, otp_hash, expires_at, attempts) "
                                     "VALUES(?, ?, ?, ?, 0)");
        upsert.bind(1, email);
        upsert.bind(2, purpose);
        // Bound with an explicit length as a blob, so a zero byte inside the hash would not cut it
        // short. CheckOtp reads it back the same way, by pointer and byte count.
        upsert.bind(3, otpHash.data(), static_cast<int>(otpHash.size()));
        upsert.bind(4, expiresAtMs);
        upsert.exec();
        return true;
    });
    return done.value_or(false);
}

// Looks the password up, rejects it if it is too old or guessed too often, and only then compares.
// With maxAttempts 5, five wrong guesses raise the counter from 0 to 5; the sixth call finds 5 >=
// 5, deletes the row and answers Expired even if its guess is right. The call after that answers
// Missing.
OtpCheck AccountStore::CheckOtp(const std::string& email, const std::string& purpose, const std::string& otpHash,
                                int64_t nowMs, int maxAttempts)
{
    auto check = database.Run("check one-time password", [&](SQLite::Database& db) {
        // Reading the counter, comparing and counting belong together: the guess is judged against
        // the same attempts value that it then raises or deletes.
        SQLite::Transaction transaction(db);
        SQLite::Statement query(db, "SELECT otp_hash, expires_at, attempts FROM otps WHERE email = ? AND purpose = ?");
        query.bind(1, email);
        query.bind(2, purpose);
        if (!query.executeStep())
            return OtpCheck::Missing;
        const auto stored = query.getColumn(0);
        // The bytes are copied because SQLite's blob pointer is valid only until the statement is
        // stepped or reset, and the reset follows below.
        std::string storedHash(static_cast<const char*>(stored.getBlob()), static_cast<size_t>(stored.getBytes()));
        const int64_t expiresAt = query.getColumn(1).getInt64();
        const int attempts = query.getColumn(2).getInt();
        query.reset();

        SQLite::Statement erase(db, "DELETE FROM otps WHERE email = ? AND purpose = ?");
        erase.bind(1, email);
        erase.bind(2, purpose);
        // Expiry is inclusive: a password valid until 1000 is already refused at nowMs 1000. The
        // deletion has to be committed here, since returning without it would roll it back and
        // leave the dead row in place.
        if (nowMs >= expiresAt || attempts >= maxAttempts) {
            erase.exec();
            transaction.commit();
            return OtpCheck::Expired;
        }
        // The sizes are compared first because sodium_memcmp reads the same number of bytes from
        // both buffers.
        const bool same = storedHash.size() == otpHash.size() &&
                          sodium_memcmp(storedHash.data(), otpHash.data(), otpHash.size()) == 0;
        if (same) {
            erase.exec();
        } else {
            // The increment is done in SQL and committed together with the Wrong answer, so a
            // wrong guess cannot go uncounted once it has been reported as such.
            SQLite::Statement count(db, "UPDATE otps SET attempts = attempts + 1 WHERE email = ? AND purpose = ?");
            count.bind(1, email);
            count.bind(2, purpose);
            count.exec();
        }
        transaction.commit();
        return same ? OtpCheck::Accepted : OtpCheck::Wrong;
    });
    // A failed run reads as Missing and so can never count as an accepted password.
    return check.value_or(OtpCheck::Missing);
}

// Each player has at most one UPI row; saving again replaces it. Withdrawals already requested
// keep the destination text they were stored with.
bool AccountStore::SaveUpi(int64_t playerId, const UpiAccount& account, int64_t nowMs)
{
    auto done = database.Run("save UPI", [&](SQLite::Database& db) {
        SQLite::Statement upsert(db,
                                 "INSERT OR REPLACE INTO payout_upi(player_id, actual_name, upi_address, updated_at) "
                                 "VALUES(?, ?, ?, ?)");
        upsert.bind(1, playerId);
        upsert.bind(2, account.actualName);
        upsert.bind(3, account.upiAddress);
        upsert.bind(4, nowMs);
        upsert.exec();
        return true;
    });
    return done.value_or(false);
}

bool AccountStore::SaveBank(int64_t playerId, const BankAccount& account, int64_t nowMs)
{
    auto done = database.Run("save bank account", [&](SQLite::Database& db) {
        SQLite::Statement upsert(
            db, "INSERT OR REPLACE INTO payout_bank(player_id, actual_name, ifsc_code, account_number, "
                "updated_at) VALUES(?, ?, ?, ?, ?)");
        upsert.bind(1, playerId);
        upsert.bind(2, account.actualName);
        upsert.bind(3, account.ifscCode);
        upsert.bind(4, account.accountNumber);
        upsert.bind(5, nowMs);
        upsert.exec();
        return true;
    });
    return done.value_or(false);
}

std::optional<UpiAccount> AccountStore::UpiOf(int64_t playerId)
{
    auto found = database.Run("read UPI", [&](SQLite::Database& db) -> std::optional<UpiAccount> {
        SQLite::Statement query(db, "SELECT actual_name, upi_address FROM payout_upi WHERE player_id = ?");
        query.bind(1, playerId);
        if (!query.executeStep())
            return std::nullopt;
        return UpiAccount{query.getColumn(0).getString(), query.getColumn(1).getString()};
    });
    return found ? *found : std::nullopt;
}

// Returns the account number in full, unlike the withdrawal's destination, which holds it masked.
std::optional<BankAccount> AccountStore::BankOf(int64_t playerId)
{
    auto found = database.Run("read bank account", [&](SQLite::Database& db) -> std::optional<BankAccount> {
        SQLite::Statement query(db,
                                "SELECT actual_name, ifsc_code, account_number FROM payout_bank WHERE player_id = ?");
        query.bind(1, playerId);
        if (!query.executeStep())
            return std::nullopt;
        return BankAccount{query.getColumn(0).getString(), query.getColumn(1).getString(),
                           query.getColumn(2).getString()};
    });
    return found ? *found : std::nullopt;
}

// Checks and booking share one transaction, so the balance that was tested is the balance that is
// reduced. Asking for 300 of 1000 coins with a minimum of 300 passes, leaves 700 and answers with
// that 700. The refusals return before any write.
WithdrawalOutcome AccountStore::RequestWithdrawal(int64_t playerId, int64_t amount, int64_t minimum,
                                                  const std::string& confirmHash, int64_t nowMs)
{
    auto outcome = database.Run("withdrawal", [&](SQLite::Database& db) -> WithdrawalOutcome {
        SQLite::Transaction transaction(db);
        // The left joins keep the player's row when a payout account is absent; its columns are
        // then null, which is how the choice of destination below tells what exists.
        SQLite::Statement query(
            db, "SELECT p.balance, u.upi_address, b.ifsc_code, b.account_number FROM players p "
                "LEFT JOIN payout_upi u ON u.player_id = p.id LEFT JOIN payout_bank b ON b.player_id = p.id "
                "WHERE p.id = ?");
        query.bind(1, playerId);
        if (!query.executeStep())
            return WithdrawalOutcome{false, "Unknown account", 0, 0, {}};
        const int64_t balance = query.getColumn(0).getInt64();
        std::string destination;
        if (!query.getColumn(1).isNull())
            destination = "UPI " + query.getColumn(1).getString();
        else if (!query.getColumn(2).isNull())
            destination =
                "bank " + query.getColumn(2).getString() + " " + Validation::Mask(query.getColumn(3).getString(), 4);
        // With a positive minimum this also turns away zero and negative amounts; a negative one
        // would otherwise pass the balance test and add coins when subtracted.
        if (amount < minimum)
            return WithdrawalOutcome{
                false, "The smallest withdrawal is " + std::to_string(minimum) + " coins", balance, 0, {}};
        if (amount > balance)
            return WithdrawalOutcome{false, "Not enough coins for this withdrawal", balance, 0, {}};
        if (destination.empty())
            return WithdrawalOutcome{false, "Add a UPI address or a bank account first", balance, 0, {}};
        SQLite::Statement take(db, "UPDATE players SET balance = balance - ? WHERE id = ?");
        take.bind(1, amount);
        take.bind(2, playerId);
        take.exec();
        // The state column is left out and takes its default. Confirming and refunding both act
        // only on rows whose state is 'unconfirmed'.
        SQLite::Statement insert(db,
                                 "INSERT INTO withdrawals(player_id, amount, destination, confirm_hash, created_at) "
                                 "VALUES(?, ?, ?, ?, ?)");
        insert.bind(1, playerId);
        insert.bind(2, amount);
        insert.bind(3, destination);
        insert.bind(4, confirmHash.data(), static_cast<int>(confirmHash.size()));
        insert.bind(5, nowMs);
        insert.exec();
        // Taken right after the insert, because SQLite reports the latest insert on the connection
        // and another one would change the answer.
        const int64_t id = db.getLastInsertRowid();
        transaction.commit();
        return WithdrawalOutcome{true, "Withdrawal requested", balance - amount, id, destination};
    });
    return outcome ? std::move(*outcome) : WithdrawalOutcome{false, "The withdrawal could not be stored", 0, 0, {}};
}

namespace {

// Gives the coins of the unconfirmed withdrawals that `select` lists (id,
// player, amount) back to their players. Answers how many.
int RefundSelected(SQLite::Database& db, SQLite::Statement& select)
{
    struct Row {
        int64_t id, playerId, amount;
    };
    // The rows are gathered before any update, so the select is finished by the time the table it
    // reads from is changed.
    std::vector<Row> rows;
    while (select.executeStep())
        rows.push_back(
            Row{select.getColumn(0).getInt64(), select.getColumn(1).getInt64(), select.getColumn(2).getInt64()});
    SQLite::Statement credit(db, "UPDATE players SET balance = balance + ? WHERE id = ?");
    SQLite::Statement mark(db, "UPDATE withdrawals SET state = 'refunded' WHERE id = ? AND state = 'unconfirmed'");
    for (const Row& row : rows) {
        credit.bind(1, row.amount);
        credit.bind(2, row.playerId);
        credit.exec();
        // SQLite refuses new values on a statement that has been stepped but not reset, so both
        // statements are reset before the next row binds them.
        credit.reset();
        mark.bind(1, row.id);
        mark.exec();
        mark.reset();
    }
    return static_cast<int>(rows.size());
}

} // namespace

// The code is checked before the state, so a caller without the right code hears Wrong whether the
// withdrawal is unknown, waiting, confirmed or refunded.
ConfirmCheck AccountStore::ConfirmWithdrawal(int64_t id, const std::string& confirmHash, int64_t nowMs,
                                             int64_t lifetimeMs)
{
    auto check = database.Run("confirm withdrawal", [&](SQLite::Database& db) {
        SQLite::Transaction transaction(db);
        SQLite::Statement query(db, "SELECT confirm_hash, state, created_at FROM withdrawals WHERE id = ?");
        query.bind(1, id);
        if (!query.executeStep())
            return ConfirmCheck::Wrong;
        const auto stored = query.getColumn(0);
        const std::string storedHash(static_cast<const char*>(stored.getBlob()),
                                     static_cast<size_t>(stored.getBytes()));
        const std::string state = query.getColumn(1).getString();
        const int64_t createdAt = query.getColumn(2).getInt64();
        query.reset();
        const bool same = storedHash.size() == confirmHash.size() &&
                          sodium_memcmp(storedHash.data(), confirmHash.data(), confirmHash.size()) == 0;
        if (!same)
            return ConfirmCheck::Wrong;
        // Opening the link again after confirming changes nothing and gets its own answer. Any
        // other state than 'unconfirmed', such as 'refunded', counts as expired.
        if (state == "pending")
            return ConfirmCheck::AlreadyConfirmed;
        if (state != "unconfirmed")
            return ConfirmCheck::Expired;
        // The limit is inclusive: with a lifetime of 500, a request created at 1000 is refunded
        // from 1500 on. The select needs no state condition, as the state was found to be
        // 'unconfirmed' just above in the same transaction.
        if (nowMs - createdAt >= lifetimeMs) {
            SQLite::Statement select(db, "SELECT id, player_id, amount FROM withdrawals WHERE id = ?");
            select.bind(1, id);
            RefundSelected(db, select);
            transaction.commit();
            return ConfirmCheck::Expired;
        }
        SQLite::Statement confirm(db, "UPDATE withdrawals SET state = 'pending', confirmed_at = ? WHERE id = ?");
        confirm.bind(1, nowMs);
        confirm.bind(2, id);
        confirm.exec();
        transaction.commit();
        return ConfirmCheck::Confirmed;
    });
    return check.value_or(ConfirmCheck::Wrong);
}

int AccountStore::RefundUnconfirmed(int64_t playerId, int64_t nowMs, int64_t lifetimeMs)
{
    auto refunded = database.Run("refund withdrawals", [&](SQLite::Database& db) {
        SQLite::Transaction transaction(db);
        SQLite::Statement select(db, "SELECT id, player_id, amount FROM withdrawals WHERE state = 'unconfirmed' "
                                     "AND created_at <= ? AND (? = 0 OR player_id = ?)");
        // The same inclusive limit as in ConfirmWithdrawal, turned around: created_at <= 1500 -
        // 500 matches a request from 1000. The player id is bound twice, first to switch the
        // filter off when it is 0, then to compare.
        select.bind(1, nowMs - lifetimeMs);
        select.bind(2, playerId);
        select.bind(3, playerId);
        const int count = RefundSelected(db, select);
        transaction.commit();
        return count;
    });
    return refunded.value_or(0);
}

} // namespace Backend
