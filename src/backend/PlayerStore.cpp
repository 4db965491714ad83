/*
 * Reads and changes rows of the players table through Database::Run, whose result is an optional
 * wrapped around what the lambda returns. For a lookup, an empty inner value means no such row and
 * an empty outer one means the run gave no result; callers see none in both cases. New players go
 * through InsertPlayer inside an open transaction, after which the method adds what sets a guest,
 * account or seller apart and commits. Leaving a lambda before the commit rolls its transaction
 * back.
 */
#include "backend/PlayerStore.h"

#include <charconv>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include "backend/Random.h"
#include "backend/Validation.h"

namespace Backend {

namespace {

// The order is a contract with ReadPlayer, which fetches by position: a new column goes at the end
// and gets the next index there. COALESCE turns the NULL of a player without e-mail, phone or
// password into the empty string that Player uses.
constexpr const char* kColumns =
    "id, user_key, name, COALESCE(email,''), COALESCE(phone,''), COALESCE(password_hash,''), balance, safe_balance, "
    "profile_id, picture, refer_id, is_coin_seller, store_id, game_id, created_at, diamond_balance";

Player ReadPlayer(SQLite::Statement& row)
{
    Player p;
    p.id = row.getColumn(0).getInt64();
    p.userKey = row.getColumn(1).getString();
    p.name = row.getColumn(2).getString();
    p.email = row.getColumn(3).getString();
    p.phone = row.getColumn(4).getString();
    p.passwordHash = row.getColumn(5).getString();
    p.balance = row.getColumn(6).getInt64();
    p.safeBalance = row.getColumn(7).getInt64();
    p.profileId = row.getColumn(8).getInt();
    p.picture = row.getColumn(9).getString();
    p.referId = row.getColumn(10).getString();
    p.isCoinSeller = row.getColumn(11).getInt() != 0;
    p.storeId = row.getColumn(12).getString();
    p.gameId = row.getColumn(13).getString();
    p.createdAt = row.getColumn(14).getInt64();
    p.diamondBalance = row.getColumn(15).getInt64();
    return p;
}

std::string Select(const char* where) { return std::string("SELECT ") + kColumns + " FROM players WHERE " + where; }

// `where` becomes part of the SQL text, so it must be a fixed condition with exactly one
// placeholder; outside values go only through `key`, which is bound. When several rows match, only
// the first one SQLite yields is returned.
std::optional<Player> QueryOne(SQLite::Database& db, const char* where, const std::string& key)
{
    SQLite::Statement query(db, Select(where));
    query.bind(1, key);
    if (!query.executeStep())
        return std::nullopt;
    return ReadPlayer(query);
}

std::optional<Player> QueryById(SQLite::Database& db, int64_t id)
{
    SQLite::Statement query(db, Select("id = ?"));
    query.bind(1, id);
    if (!query.executeStep())
        return std::nullopt;
    return ReadPlayer(query);
}

// A canonical decimal id: digits without a leading zero, small enough to
// stay exact in the client's double-typed fields.
std::optional<int64_t> CanonicalId(std::string_view key)
{
    // At most 15 digits keeps the value below 2^53 (about 9.007e15), up to which a double holds
    // each whole number exactly, and means from_chars cannot overflow. "42" passes; "042", "0" and
    // "guest" do not, so the number always prints back as the same key.
    if (!Validation::IsDigits(key, 1, 15) || key.front() == '0')
        return std::nullopt;
    int64_t value = 0;
    std::from_chars(key.data(), key.data() + key.size(), value);
    return value;
}

// Inserts a player and gives it `key`, or its decimal id when `key` is
// empty. `id` asks for that numeric id; 0 lets SQLite choose.
int64_t InsertPlayer(SQLite::Database& db, int64_t id, const std::string& key, const std::string& name, int64_t balance,
                     int64_t nowMs)
{
    // With an empty key this takes two statements, so callers hold a transaction around it;
    // otherwise a failure between them could leave a row with its placeholder key.
    SQLite::Statement insert(
        db, "INSERT INTO players(id, user_key, name, balance, profile_id, picture, refer_id, created_at) "
            "VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
    // Binding no value stores NULL, which is how SQLite is asked to pick the id itself.
    if (id > 0)
        insert.bind(1, id);
    else
        insert.bind(1);
    // The decimal id is known only after the insert, so the row first gets a random key. The
    // "new:" prefix keeps it from looking like a decimal id, and 32 random hex digits keep two
    // such rows from sharing one.
    const std::string placeholder = "new:" + Random::Hex(16);
    insert.bind(2, key.empty() ? placeholder : key);
    insert.bind(3, name);
    insert.bind(4, balance);
    // One draw from 0 to 7 sets both profile_id and the picture path, so the two agree. The bound
    // has to match the number of avatar files that exist.
    const auto avatar = static_cast<int>(Random::Below(8));
    insert.bind(5, avatar);
    insert.bind(6, "avatar/" + std::to_string(avatar) + ".png");
    insert.bind(7, Random::UpperAlnum(8));
    insert.bind(8, nowMs);
    insert.exec();
    // Must be read before anything else is inserted on this connection, as it reports the latest
    // insert only.
    const int64_t rowId = db.getLastInsertRowid();
    if (key.empty()) {
        SQLite::Statement rename(db, "UPDATE players SET user_key = ? WHERE id = ?");
        rename.bind(1, std::to_string(rowId));
        rename.bind(2, rowId);
        rename.exec();
    }
    return rowId;
}

bool IdTaken(SQLite::Database& db, int64_t id)
{
    SQLite::Statement query(db, "SELECT 1 FROM players WHERE id = ?");
    query.bind(1, id);
    return query.executeStep();
}

} // namespace

std::optional<Player> PlayerStore::FindOne(std::string_view what, const char* where, const std::string& key)
{
    // The result is an optional inside an optional; the next line flattens it, so a caller cannot
    // tell a failed run from a missing player.
    auto found = database.Run(what, [&](SQLite::Database& db) { return QueryOne(db, where, key); });
    return found ? *found : std::nullopt;
}

std::optional<Player> PlayerStore::ByKey(std::string_view userKey)
{
    return FindOne("player by key", "user_key = ?", std::string(userKey));
}

std::optional<Player> PlayerStore::ById(int64_t id)
{
    auto found = database.Run("player by id", [&](SQLite::Database& db) { return QueryById(db, id); });
    return found ? *found : std::nullopt;
}

std::optional<Player> PlayerStore::ByEmail(std::string_view email)
{
    return FindOne("player by e-mail", "email = ?", std::string(email));
}

std::optional<Player> PlayerStore::ByPhone(std::string_view phone)
{
    // The password condition leaves out rows that merely carry a contact number, such as the coin
    // sellers made by EnsureCoinSellers, which get a phone but no password.
    return FindOne("player by phone", "phone = ? AND password_hash IS NOT NULL", std::string(phone));
}

std::optional<Player> PlayerStore::Ensure(std::string_view userKey, std::string_view name, int64_t balance,
                                          int64_t nowMs)
{
    auto result = database.Run("create player", [&](SQLite::Database& db) -> std::optional<Player> {
        const std::string key(userKey);
        // An existing player is returned as stored: `name` and `balance` apply only on creation,
        // so calling this again never tops up or renames anyone.
        if (auto existing = QueryOne(db, "user_key = ?", key))
            return existing;
        SQLite::Transaction transaction(db);
        auto wanted = CanonicalId(userKey);
        // The numeric id follows the key only when it is free. For key "42" with row 42 already
        // taken, 0 is passed on and SQLite chooses another id, while the key itself stays "42".
        const int64_t id = wanted && !IdTaken(db, *wanted) ? *wanted : 0;
        const int64_t rowId = InsertPlayer(db, id, key, std::string(name), balance, nowMs);
        transaction.commit();
        // Reads the row back, so the caller also gets the values InsertPlayer chose, such as the
        // avatar and the referral id.
        return QueryById(db, rowId);
    });
    return result ? *result : std::nullopt;
}

std::optional<Player> PlayerStore::GuestFor(std::string_view deviceId, int64_t balance, int64_t nowMs)
{
    auto result = database.Run("guest player", [&](SQLite::Database& db) -> std::optional<Player> {
        const std::string device(deviceId);
        // device_id is used only for this search and is not among the columns read into Player. A
        // returning device gets its old row with its current balance, and `balance` is ignored.
        if (auto existing = QueryOne(db, "device_id = ?", device))
            return existing;
        SQLite::Transaction transaction(db);
        const int64_t rowId = InsertPlayer(db, 0, "", "Guest", balance, nowMs);
        // The plain "Guest" from the insert is replaced now that the id exists: row 17 becomes
        // "Guest17". This happens in the same transaction, so no guest is stored without its
        // device.
        SQLite::Statement update(db, "UPDATE players SET device_id = ?, name = 'Guest' || id WHERE id = ?");
        update.bind(1, device);
        update.bind(2, rowId);
        update.exec();
        transaction.commit();
        return QueryById(db, rowId);
    });
    return result ? *result : std::nullopt;
}

std::optional<Player> PlayerStore::CreateAccount(const NewAccount& account, int64_t nowMs, std::string* refusalOut)
{
    std::string local;
    // Lets the code below write a reason without testing for null each time; when the caller
    // passed no string, the text lands in `local` and is dropped.
    std::string* refusal = refusalOut ? refusalOut : &local;
    auto result = database.Run("create account", [&](SQLite::Database& db) -> std::optional<Player> {
        if (QueryOne(db, "email = ?", account.email)) {
            *refusal = "This e-mail address is already registered";
            return std::nullopt;
        }
        // Unlike ByPhone this looks at all players, so a coin seller's number counts as taken too.
        // An empty phone skips the test, since any number of accounts may have none.
        if (!account.phone.empty() && QueryOne(db, "phone = ?", account.phone)) {
            *refusal = "This phone number is already registered";
            return std::nullopt;
        }
        SQLite::Transaction transaction(db);
        const int64_t rowId = InsertPlayer(db, 0, "", account.name, account.balance, nowMs);
        SQLite::Statement update(db, "UPDATE players SET email = ?, phone = ?, password_hash = ? WHERE id = ?");
        update.bind(1, account.email);
        // A missing phone is stored as NULL, not as an empty string. NULL equals nothing in SQL,
        // so a search for an empty number cannot find this account.
        if (account.phone.empty())
            update.bind(2);
        else
            update.bind(2, account.phone);
        update.bind(3, account.passwordHash);
        update.bind(4, rowId);
        update.exec();
        transaction.commit();
        return QueryById(db, rowId);
    });
    // A refusal inside the lambda returns an empty player, which still makes `result` itself hold
    // a value. This line therefore covers only a run that gave no result and left no reason.
    if (!result && refusal->empty())
        *refusal = "The account could not be created";
    return result ? *result : std::nullopt;
}

bool PlayerStore::SetPassword(int64_t id, const std::string& passwordHash)
{
    auto changed = database.Run("set password", [&](SQLite::Database& db) {
        SQLite::Statement update(db, "UPDATE players SET password_hash = ? WHERE id = ?");
        update.bind(1, passwordHash);
        update.bind(2, id);
        // exec returns the number of rows the UPDATE matched, so false means an unknown id, and
        // storing the same hash again still counts as success.
        return update.exec() == 1;
    });
    return changed.value_or(false);
}

bool PlayerStore::SetPicture(int64_t id, const std::string& picture)
{
    auto changed = database.Run("set picture", [&](SQLite::Database& db) {
        SQLite::Statement update(db, "UPDATE players SET picture = ? WHERE id = ?");
        update.bind(1, picture);
        update.bind(2, id);
        return update.exec() == 1;
    });
    return changed.value_or(false);
}

std::set<std::string> PlayerStore::PicturesInUse(const std::string& prefix)
{
    auto found = database.Run("pictures in use", [&](SQLite::Database& db) {
        // Comparing the leading part exactly avoids LIKE, where "%" and "_" in the prefix would
        // act as wildcards and letter case would be ignored for ASCII. For "upload/" the first 7
        // characters are compared.
        SQLite::Statement query(db, "SELECT DISTINCT picture FROM players WHERE substr(picture, 1, ?) = ?");
        query.bind(1, static_cast<int>(prefix.size()));
        query.bind(2, prefix);
        std::set<std::string> pictures;
        while (query.executeStep())
            pictures.insert(query.getColumn(0).getString());
        return pictures;
    });
    return found ? std::move(*found) : std::set<std::string>{};
}

std::optional<Player> PlayerStore::UpdateProfile(int64_t id, const std::optional<std::string>& name, int profileId,
                                                 const std::string& picture)
{
    auto result = database.Run("update profile", [&](SQLite::Database& db) -> std::optional<Player> {
        // A NULL for the first placeholder makes COALESCE fall back to the stored name, so one
        // statement serves both with and without a new name. profile_id and picture are replaced
        // in each case.
        SQLite::Statement update(
            db, "UPDATE players SET name = COALESCE(?, name), profile_id = ?, picture = ? WHERE id = ?");
        if (name)
            update.bind(1, *name);
        else
            update.bind(1);
        update.bind(2, profileId);
        update.bind(3, picture);
        update.bind(4, id);
        if (update.exec() != 1)
            return std::nullopt;
        return QueryById(db, id);
    });
    return result ? *result : std::nullopt;
}

std::optional<SafeBalances> PlayerStore::MoveSafe(int64_t id, SafeAction action, int64_t amount,
                                                  std::string* refusalOut)
{
    std::string local;
    std::string* refusal = refusalOut ? refusalOut : &local;
    auto result = database.Run("safe locker", [&](SQLite::Database& db) -> std::optional<SafeBalances> {
        // Opened before the read, so the balances that are checked are the ones the update
        // changes; no other writer can spend the coins in between.
        SQLite::Transaction transaction(db);
        auto player = QueryById(db, id);
        if (!player) {
            *refusal = "Unknown player";
            return std::nullopt;
        }
        // A deposit draws on the balance and a take on the safe. Only that side is compared with
        // `amount`, and moving exactly all of it is allowed.
        const int64_t source = action == SafeAction::Deposit ? player->balance : player->safeBalance;
        if (amount > source) {
            *refusal = action == SafeAction::Deposit ? "Not enough coins" : "Not enough coins in the safe";
            return std::nullopt;
        }
        // One signed figure serves both directions. With balance 500 and safe 200, taking 50 gives
        // -50, so the balance becomes 500 + 50 = 550 and the safe 200 - 50 = 150; the sum stays
        // 700.
        const int64_t toSafe = action == SafeAction::Deposit ? amount : -amount;
        SQLite::Statement update(
            db, "UPDATE players SET balance = balance - ?, safe_balance = safe_balance + ? WHERE id = ?");
        update.bind(1, toSafe);
        update.bind(2, toSafe);
        update.bind(3, id);
        update.exec();
        transaction.commit();
        // Worked out from the values read in this transaction, which saves a second query and
        // equals what the update has just stored.
        return SafeBalances{player->balance - toSafe, player->safeBalance + toSafe};
    });
    if (!result && refusal->empty())
        *refusal = "The safe locker is not available";
    return result ? *result : std::nullopt;
}

std::vector<Player> PlayerStore::Richest(int limit)
{
    auto result = database.Run("richest players", [&](SQLite::Database& db) {
        // The id breaks ties, so players with equal balances keep the same order from call to
        // call.
        SQLite::Statement query(db, Select("is_coin_seller = 0 ORDER BY balance DESC, id LIMIT ?"));
        query.bind(1, limit);
        std::vector<Player> players;
        while (query.executeStep())
            players.push_back(ReadPlayer(query));
        return players;
    });
    return result ? std::move(*result) : std::vector<Player>{};
}

std::vector<Player> PlayerStore::CoinSellers(int offset, int limit)
{
    auto result = database.Run("coin sellers", [&](SQLite::Database& db) {
        // Paging by offset needs a fixed order; sorting by id puts later sellers at the end and
        // leaves the earlier pages as they were.
        SQLite::Statement query(db, Select("is_coin_seller = 1 ORDER BY id LIMIT ? OFFSET ?"));
        query.bind(1, limit);
        query.bind(2, offset);
        std::vector<Player> players;
        while (query.executeStep())
            players.push_back(ReadPlayer(query));
        return players;
    });
    return result ? std::move(*result) : std::vector<Player>{};
}

bool PlayerStore::EnsureCoinSellers(const std::vector<SellerSeed>& sellers, int64_t nowMs)
{
    auto done = database.Run("coin sellers", [&](SQLite::Database& db) {
        // One transaction spans the whole list, so a failure at any seller leaves none of the new
        // ones behind.
        SQLite::Transaction transaction(db);
        for (const auto& seller : sellers) {
            // Sellers are recognised by key alone. One that exists keeps its balance, phone and
            // picture even if the seed now differs, so running this again is harmless.
            if (QueryOne(db, "user_key = ?", seller.userKey))
                continue;
            const int64_t rowId = InsertPlayer(db, 0, seller.userKey, seller.name, seller.balance, nowMs);
            // Marks the row as a seller and replaces the random avatar path from InsertPlayer with
            // the seed's picture.
            SQLite::Statement update(db, "UPDATE players SET is_coin_seller = 1, phone = ?, picture = ? WHERE id = ?");
            update.bind(1, seller.phone);
            update.bind(2, seller.picture);
            update.bind(3, rowId);
            update.exec();
        }
        transaction.commit();
        return true;
    });
    return done.value_or(false);
}

} // namespace Backend
