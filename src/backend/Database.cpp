#include "backend/Database.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace Backend {

namespace {

// Amounts are whole coins. Balances may never go negative: the CHECKs turn
// a logic error into a failed transaction instead of a debt.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_key TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  email TEXT UNIQUE,
  phone TEXT,
  password_hash TEXT,
  device_id TEXT UNIQUE,
  balance INTEGER NOT NULL DEFAULT 0 CHECK(balance >= 0),
  safe_balance INTEGER NOT NULL DEFAULT 0 CHECK(safe_balance >= 0),
  profile_id INTEGER NOT NULL DEFAULT 0,
  picture TEXT NOT NULL DEFAULT '',
  refer_id TEXT NOT NULL,
  is_coin_seller INTEGER NOT NULL DEFAULT 0,
  store_id TEXT NOT NULL DEFAULT '1',
  game_id TEXT NOT NULL DEFAULT '4',
  created_at INTEGER NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS players_phone ON players(phone) WHERE phone IS NOT NULL AND phone <> '';

CREATE TABLE IF NOT EXISTS game_state(
  game_id TEXT PRIMARY KEY,
  last_round INTEGER NOT NULL);

CREATE TABLE IF NOT EXISTS rounds(
  game_id TEXT NOT NULL,
  round_no INTEGER NOT NULL,
  win_no INTEGER NOT NULL,
  settled_at INTEGER NOT NULL,
  PRIMARY KEY(game_id, round_no));

-- state: 0 open (coins taken, round not settled), 1 settled, 2 refunded.
CREATE TABLE IF NOT EXISTS bets(
  game_id TEXT NOT NULL,
  round_no INTEGER NOT NULL,
  player_id INTEGER NOT NULL REFERENCES players(id),
  carrot INTEGER NOT NULL, papaya INTEGER NOT NULL, cabbage INTEGER NOT NULL, tomato INTEGER NOT NULL,
  roll INTEGER NOT NULL, hotdog INTEGER NOT NULL, pizza INTEGER NOT NULL, chicken INTEGER NOT NULL,
  bat INTEGER NOT NULL CHECK(bat > 0),
  win INTEGER NOT NULL DEFAULT 0,
  state INTEGER NOT NULL DEFAULT 0,
  day INTEGER NOT NULL DEFAULT 0,
  week INTEGER NOT NULL DEFAULT 0,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY(game_id, round_no, player_id));
CREATE INDEX IF NOT EXISTS bets_open ON bets(state) WHERE state = 0;
CREATE INDEX IF NOT EXISTS bets_day ON bets(game_id, day, player_id);
CREATE INDEX IF NOT EXISTS bets_week ON bets(game_id, week, player_id);

CREATE TABLE IF NOT EXISTS pending_signups(
  email TEXT PRIMARY KEY,
  username TEXT NOT NULL,
  phone TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  created_at INTEGER NOT NULL);

-- One-time passwords, stored as keyed hashes; purpose 'signup' or 'reset'.
CREATE TABLE IF NOT EXISTS otps(
  email TEXT NOT NULL,
  purpose TEXT NOT NULL,
  otp_hash BLOB NOT NULL,
  expires_at INTEGER NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(email, purpose));

CREATE TABLE IF NOT EXISTS payout_upi(
  player_id INTEGER PRIMARY KEY REFERENCES players(id),
  actual_name TEXT NOT NULL,
  upi_address TEXT NOT NULL,
  updated_at INTEGER NOT NULL);

CREATE TABLE IF NOT EXISTS payout_bank(
  player_id INTEGER PRIMARY KEY REFERENCES players(id),
  actual_name TEXT NOT NULL,
  ifsc_code TEXT NOT NULL,
  account_number TEXT NOT NULL,
  updated_at INTEGER NOT NULL);

-- state: 'unconfirmed' (coins held, waiting for the owner's confirmation
-- by e-mail), 'pending' (confirmed, waiting for the payout), 'refunded'
-- (never confirmed). The confirmation code is stored as a keyed hash.
CREATE TABLE IF NOT EXISTS withdrawals(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  player_id INTEGER NOT NULL REFERENCES players(id),
  amount INTEGER NOT NULL CHECK(amount > 0),
  destination TEXT NOT NULL,
  state TEXT NOT NULL DEFAULT 'unconfirmed',
  confirm_hash BLOB NOT NULL,
  created_at INTEGER NOT NULL,
  confirmed_at INTEGER);
CREATE INDEX IF NOT EXISTS withdrawals_unconfirmed ON withdrawals(state, created_at);

-- state: 'open' (page shown), 'paid' (pay button pressed), 'credited'.
CREATE TABLE IF NOT EXISTS orders(
  order_id TEXT PRIMARY KEY,
  player_id INTEGER NOT NULL REFERENCES players(id),
  amount INTEGER NOT NULL CHECK(amount > 0),
  state TEXT NOT NULL DEFAULT 'open',
  token TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  paid_at INTEGER,
  credited_at INTEGER);
CREATE INDEX IF NOT EXISTS orders_paid ON orders(player_id, state);

-- Coins spent on diamond packs; purchase_id is the client's, so a request
-- that is sent again buys once.
CREATE TABLE IF NOT EXISTS diamond_purchases(
  purchase_id TEXT PRIMARY KEY,
  player_id INTEGER NOT NULL REFERENCES players(id),
  diamond_id INTEGER NOT NULL,
  price INTEGER NOT NULL CHECK(price > 0),
  qty INTEGER NOT NULL CHECK(qty > 0),
  created_at INTEGER NOT NULL);

CREATE TABLE IF NOT EXISTS diamond_requests(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_ref TEXT NOT NULL,
  diamond_id TEXT NOT NULL,
  free_fire_id TEXT NOT NULL,
  created_at INTEGER NOT NULL);

)sql";

// Columns added after the first release: a database made before them gets
// them with their defaults.
struct AddedColumn {
    // All three strings are pasted into SQL text unescaped, so they must be constants of the
    // program and never input.
    const char* table;
    const char* column;
    const char* definition;
};
// SQLite adds a NOT NULL column to a table only with a default that is not null, so an entry of
// that kind needs one. The CREATE TABLE text does not name these columns, so a new database gets
// them from here too.
constexpr AddedColumn kAddedColumns[] = {
    {"players", "diamond_balance", "INTEGER NOT NULL DEFAULT 0 CHECK(diamond_balance >= 0)"},
};

// Compares each entry with the table's actual columns and adds the ones not found, so running it
// again changes nothing. The tables must exist by then: for an unknown table the query gives no
// rows, and the ALTER TABLE that follows throws.
void AddMissingColumns(SQLite::Database& db)
{
    for (const auto& added : kAddedColumns) {
        // table_info returns one row per column of the table, with the column's name at index 1
        // (index 0 is its position).
        SQLite::Statement columns(db, std::string("PRAGMA table_info(") + added.table + ")");
        bool present = false;
        // Steps through to the last row even after a match, so the query has finished before ALTER
        // TABLE changes the table it describes.
        while (columns.executeStep())
            present = present || columns.getColumn(1).getString() == added.column;
        // Rows that are already stored read the default: every existing player starts with a
        // diamond_balance of 0.
        if (!present)
            db.exec(std::string("ALTER TABLE ") + added.table + " ADD COLUMN " + added.column + " " + added.definition);
    }
}

} // namespace

Database::Database(std::unique_ptr<SQLite::Database> db_) : db(std::move(db_)) {}

std::unique_ptr<Database> Database::Open(const std::string& file, std::string* error)
{
    try {
        // The last argument is the busy timeout in milliseconds: a statement that meets another
        // connection's lock waits up to five seconds before it fails.
        auto db = std::make_unique<SQLite::Database>(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, 5000);
        db->exec("PRAGMA journal_mode=WAL");
        db->exec("PRAGMA synchronous=NORMAL");
        db->exec("PRAGMA foreign_keys=ON");
        // Declared after the connection, so it is destroyed first: when a statement below throws,
        // it rolls back while the connection is still open.
        SQLite::Transaction transaction(*db);
        db->exec(kSchema);
        AddMissingColumns(*db);
        transaction.commit();
        // The constructor is private, which rules out make_unique. Moving the pointer leaves the
        // connection object where it is, so the reference held by the committed transaction stays
        // valid until the function ends.
        return std::unique_ptr<Database>(new Database(std::move(db)));
    } catch (const std::exception& e) {
        // The message is optional; the null result alone tells the caller of the failure.
        if (error)
            *error = "cannot open the database " + file + ": " + e.what();
        return nullptr;
    }
}

} // namespace Backend
