#pragma once
// The bet path's SQL on one connection, prepared once and kept: the bet
// writer runs thousands of bets a second through them, and preparing each
// statement again would cost more than running it. Use only inside
// Database::Run (its lock guards the statements with the connection),
// within a transaction the caller opened and commits.

#include <cstdint>
#include <optional>
#include <string>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "backend/DrawTable.h"
#include "backend/RoundStore.h"

namespace Backend {

// One player's totals for one round, as the game hands them to the store.
struct PlacedBet {
    std::string gameId;
    int64_t round = 0;
    int64_t playerId = 0;
    ItemTotals totals{};
    // Wall clock of the bet's arrival, stored as the row's update time.
    int64_t nowMs = 0;
};

class BetStatements {
public:
    // Prepares every statement on `db`; throws SQLite::Exception when it
    // cannot (the caller's Run logs it).
    explicit BetStatements(SQLite::Database& db);

    // Makes the bet's totals the player's totals of the round, item by item
    // the larger of the stored and the new total (a chip cannot be taken
    // back, and a resend after a reconnect costs nothing); the balance pays
    // the difference. Refused, changing nothing, when it does not cover it.
    BetOutcome Place(const PlacedBet& bet);
    // The player's balance now; none for an unknown player.
    std::optional<int64_t> Balance(int64_t playerId);

private:
    ItemTotals OpenTotals(const PlacedBet& bet);
    void Write(const PlacedBet& bet, const ItemTotals& totals, int64_t stake);

    SQLite::Statement balance;
    SQLite::Statement openTotals;
    SQLite::Statement charge;
    SQLite::Statement upsert;
};

} // namespace Backend
