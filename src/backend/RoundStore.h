#pragma once
// Rounds and bets: a player's totals for a round, the settlement that pays
// them, and the daily and weekly sums the leaderboards show. Any thread
// (through Database).

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "backend/Database.h"
#include "backend/DrawTable.h"

namespace Backend {

struct BetOutcome {
    bool accepted = false;
    std::string message;
    // The balance after the bets (or unchanged after a refusal).
    int64_t balance = 0;
};

struct SettledBet {
    int64_t playerId = 0;
    std::string userKey;
    std::string name;
    std::string picture;
    int64_t bat = 0;
    int64_t win = 0;
    int64_t balance = 0;
};

struct BoardRow {
    int64_t playerId = 0;
    std::string userKey;
    std::string name;
    std::string picture;
    int64_t amount = 0;
};

enum class Period { Day, Week };

class RoundStore {
public:
    explicit RoundStore(Database& database_) : database(database_) {}

    // The last round started in `gameId`, 0 before the first.
    int64_t LastRound(const std::string& gameId);
    bool SaveRoundStarted(const std::string& gameId, int64_t round);
    // The last `limit` win numbers of `gameId`, oldest first.
    std::vector<int> History(const std::string& gameId, int limit);

    // Makes `totals` the player's totals of the round: the balance pays the
    // difference to the totals placed before (a resend of the same totals
    // costs nothing; lower totals give coins back). Refused, changing
    // nothing, when the balance does not cover the difference.
    BetOutcome PlaceBets(const std::string& gameId, int64_t round, int64_t playerId, const ItemTotals& totals,
                         int64_t nowMs);
    // Pays every open bet of the round for `winNo` and records the round.
    // Answers every bet of the round, highest win first; none on failure
    // (nothing paid then).
    std::optional<std::vector<SettledBet>> Settle(const std::string& gameId, int64_t round, int winNo, int64_t nowMs);
    // Gives back the coins of bets whose round never ended (the backend
    // stopped in between). Answers how many bets were refunded.
    int RefundOpenBets();

    // Sum of wins per player in `gameId` for the period holding `nowMs`.
    std::unordered_map<int64_t, int64_t> WinsByPlayer(const std::string& gameId, Period period, int64_t nowMs);
    int64_t WinsOf(const std::string& gameId, int64_t playerId, Period period, int64_t nowMs);
    // The best winners of the period `periodsBack` periods before the one
    // holding `nowMs`, highest first, winners only.
    std::vector<BoardRow> Board(const std::string& gameId, Period period, int64_t nowMs, int limit,
                                int periodsBack = 0);

private:
    Database& database;
};

} // namespace Backend
