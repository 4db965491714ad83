#pragma once
// Players, their balances and the safe locker. All amounts are whole coins;
// every change is one committed transaction. Any thread (through Database).

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "backend/Database.h"
#include "backend/Player.h"

namespace Backend {

struct NewAccount {
    std::string email;
    std::string name;
    std::string phone;
    std::string passwordHash;
    int64_t balance = 0;
};

enum class SafeAction { Deposit, Take };

struct SafeBalances {
    int64_t balance = 0;
    int64_t safeBalance = 0;
};

struct SellerSeed {
    std::string userKey;
    std::string name;
    std::string phone;
    std::string picture;
    int64_t balance = 0;
};

class PlayerStore {
public:
    explicit PlayerStore(Database& database_) : database(database_) {}

    std::optional<Player> ByKey(std::string_view userKey);
    std::optional<Player> ById(int64_t id);
    // An account by its (normalised) e-mail address.
    std::optional<Player> ByEmail(std::string_view email);
    // An account with a password by its phone number.
    std::optional<Player> ByPhone(std::string_view phone);

    // The player `userKey`, created with `name` and `balance` when absent. A
    // key that is a canonical decimal number also becomes the numeric id
    // when that id is free, so both servers' ids agree.
    std::optional<Player> Ensure(std::string_view userKey, std::string_view name, int64_t balance, int64_t nowMs);
    // The guest player of a device, created with `balance` on its first visit.
    std::optional<Player> GuestFor(std::string_view deviceId, int64_t balance, int64_t nowMs);
    // A new account; none (and `refusal` set) when the e-mail address or the
    // phone number is taken.
    std::optional<Player> CreateAccount(const NewAccount& account, int64_t nowMs, std::string* refusal);

    bool SetPassword(int64_t id, const std::string& passwordHash);
    // Makes `picture` (a path under the picture host) the player's picture.
    bool SetPicture(int64_t id, const std::string& picture);
    // The pictures of players that start with `prefix` ("upload/").
    std::set<std::string> PicturesInUse(const std::string& prefix);
    // Sets the name (when given) and the avatar; answers the updated player.
    std::optional<Player> UpdateProfile(int64_t id, const std::optional<std::string>& name, int profileId,
                                        const std::string& picture);
    // Moves `amount` between balance and safe; none (and `refusal` set) when
    // the source does not cover it. An amount of 0 only reads.
    std::optional<SafeBalances> MoveSafe(int64_t id, SafeAction action, int64_t amount, std::string* refusal);

    // Players by balance, richest first, coin sellers left out.
    std::vector<Player> Richest(int limit);
    std::vector<Player> CoinSellers(int offset, int limit);
    // Creates the coin sellers that do not exist yet.
    bool EnsureCoinSellers(const std::vector<SellerSeed>& sellers, int64_t nowMs);

private:
    std::optional<Player> FindOne(std::string_view what, const char* where, const std::string& key);
    Database& database;
};

} // namespace Backend
