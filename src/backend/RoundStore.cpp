/*
 * Runs the SQL behind bets and rounds: each method hands one lambda to Database::Run and turns an
 * answer without a value into a fallback such as 0, false or an empty list, except Settle, which
 * passes it on. A bet row moves by its state column: 0 is open, 1 settled, 2 refunded. Settle and
 * RefundOpenBets pick up only state 0, so neither pays a bet the other has closed, and the win
 * sums and the board read only state 1.
 */
#include "backend/RoundStore.h"

#include <algorithm>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include "backend/BetStatements.h"
#include "backend/Calendar.h"

namespace Backend {

namespace {

// Column order of the item totals: win numbers 0..7.
constexpr const char* kItemColumns = "carrot, papaya, cabbage, tomato, roll, hotdog, pizza, chicken";

// Settle fills the day and week columns with the same Calendar calls, so both places must change
// together or the sums find no rows.
int64_t PeriodIndex(Period period, int64_t nowMs)
{
    return period == Period::Day ? Calendar::DayIndex(nowMs) : Calendar::WeekIndex(nowMs);
}

// The period column is picked from two fixed names, never from input.
const char* PeriodColumn(Period period) { return period == Period::Day ? "day" : "week"; }

} // namespace

int64_t RoundStore::LastRound(const std::string& gameId)
{
    auto round = database.Run("last round", [&](SQLite::Database& db) -> int64_t {
        SQLite::Statement query(db, "SELECT last_round FROM game_state WHERE game_id = ?");
        query.bind(1, gameId);
        return query.executeStep() ? query.getColumn(0).getInt64() : 0;
    });
    return round.value_or(0);
}

bool RoundStore::SaveRoundStarted(const std::string& gameId, int64_t round)
{
    auto done = database.Run("round start", [&](SQLite::Database& db) {
        // The first round of a game inserts its row; later ones hit the game_id conflict and
        // overwrite last_round, without comparing it to the stored number.
        SQLite::Statement upsert(db, "INSERT INTO game_state(game_id, last_round) VALUES(?, ?) "
                                     "ON CONFLICT(game_id) DO UPDATE SET last_round = excluded.last_round");
        upsert.bind(1, gameId);
        upsert.bind(2, round);
        upsert.exec();
        return true;
    });
    return done.value_or(false);
}

std::vector<int> RoundStore::History(const std::string& gameId, int limit)
{
    auto history = database.Run("history", [&](SQLite::Database& db) {
        // The inner query takes the newest rows and the outer one turns them back to ascending
        // order: with rounds 5 to 9 and a limit of 3 it yields the wins of 7, 8 and 9.
        SQLite::Statement query(db, "SELECT win_no FROM (SELECT win_no, round_no FROM rounds WHERE game_id = ? "
                                    "ORDER BY round_no DESC LIMIT ?) ORDER BY round_no");
        query.bind(1, gameId);
        query.bind(2, limit);
        std::vector<int> wins;
        while (query.executeStep())
            wins.push_back(query.getColumn(0).getInt());
        return wins;
    });
    return history ? std::move(*history) : std::vector<int>{};
}

BetOutcome RoundStore::PlaceBets(const std::string& gameId, int64_t round, int64_t playerId, const ItemTotals& totals,
                                 int64_t nowMs)
{
    auto outcome = database.Run("place bets", [&](SQLite::Database& db) -> BetOutcome {
        // An exception leaves before the commit and the transaction's destructor rolls back; a
        // refusal is an ordinary return value and does reach the commit.
        SQLite::Transaction transaction(db);
        BetStatements statements(db);
        BetOutcome placed = statements.Place(PlacedBet{gameId, round, playerId, totals, nowMs});
        transaction.commit();
        return placed;
    });
    return outcome ? std::move(*outcome) : BetOutcome{false, "Bets could not be stored", 0};
}

// Records the round, pays its open bets and marks them settled in one transaction, then reads the
// list back. Called again for the same round it finds no open bets left, so it credits nothing
// twice and still lists the settled ones.
std::optional<std::vector<SettledBet>> RoundStore::Settle(const std::string& gameId, int64_t round, int winNo,
                                                          int64_t nowMs)
{
    auto settled = database.Run("settle round", [&](SQLite::Database& db) {
        SQLite::Transaction transaction(db);
        SQLite::Statement record(
            db, "INSERT OR REPLACE INTO rounds(game_id, round_no, win_no, settled_at) VALUES(?, ?, ?, ?)");
        record.bind(1, gameId);
        record.bind(2, round);
        record.bind(3, winNo);
        record.bind(4, nowMs);
        record.exec();

        SQLite::Statement open(db, std::string("SELECT player_id, ") + kItemColumns +
                                       " FROM bets WHERE game_id = ? AND round_no = ? AND state = 0");
        open.bind(1, gameId);
        open.bind(2, round);
        SQLite::Statement pay(db, "UPDATE bets SET win = ?, state = 1, day = ?, week = ? "
                                  "WHERE game_id = ? AND round_no = ? AND player_id = ?");
        SQLite::Statement credit(db, "UPDATE players SET balance = balance + ? WHERE id = ?");
        while (open.executeStep()) {
            const int64_t playerId = open.getColumn(0).getInt64();
            ItemTotals totals{};
            // Column 0 is the player id, so item 3 (tomato) is read from column 4; the order of
            // kItemColumns must match the item index that Payout uses.
            for (int item = 0; item < kItemCount; ++item)
                totals[static_cast<size_t>(item)] = open.getColumn(1 + item).getInt64();
            const int64_t win = DrawTable::Payout(winNo, totals);
            pay.bind(1, win);
            // The win counts for the day and week of the settlement, whenever the bet was placed.
            pay.bind(2, Calendar::DayIndex(nowMs));
            pay.bind(3, Calendar::WeekIndex(nowMs));
            pay.bind(4, gameId);
            pay.bind(5, round);
            pay.bind(6, playerId);
            pay.exec();
            // A stepped statement must be reset before it can be bound again for the next player.
            pay.reset();
            if (win > 0) {
                credit.bind(1, win);
                credit.bind(2, playerId);
                credit.exec();
                credit.reset();
            }
        }
        transaction.commit();

        // Read after the payments, so p.balance already includes the win. Equal wins are ordered
        // by the larger bat, then by the lower player id.
        SQLite::Statement result(db, "SELECT b.player_id, p.user_key, p.name, p.picture, b.bat, b.win, p.balance "
                                     "FROM bets b JOIN players p ON p.id = b.player_id "
                                     "WHERE b.game_id = ? AND b.round_no = ? AND b.state = 1 "
                                     "ORDER BY b.win DESC, b.bat DESC, b.player_id");
        result.bind(1, gameId);
        result.bind(2, round);
        std::vector<SettledBet> bets;
        while (result.executeStep()) {
            bets.push_back(SettledBet{result.getColumn(0).getInt64(), result.getColumn(1).getString(),
                                      result.getColumn(2).getString(), result.getColumn(3).getString(),
                                      result.getColumn(4).getInt64(), result.getColumn(5).getInt64(),
                                      result.getColumn(6).getInt64()});
        }
        return bets;
    });
    return settled;
}

int RoundStore::RefundOpenBets()
{
    auto refunded = database.Run("refund open bets", [&](SQLite::Database& db) {
        SQLite::Transaction transaction(db);
        // The credit must run before the mark: both select by state 0, so the other order would
        // leave nothing to credit. A player with open bets of 30 and 50 gets 80 in one update, and
        // the count answered is 2, bets rather than players.
        SQLite::Statement credit(
            db, "UPDATE players SET balance = balance + "
                "(SELECT COALESCE(SUM(bat), 0) FROM bets WHERE bets.player_id = players.id AND state = 0) "
                "WHERE id IN (SELECT player_id FROM bets WHERE state = 0)");
        credit.exec();
        SQLite::Statement mark(db, "UPDATE bets SET state = 2 WHERE state = 0");
        const int count = mark.exec();
        transaction.commit();
        return count;
    });
    return refunded.value_or(0);
}

// A player whose settled wins add up to 0 appears with 0; one without settled bets in the period
// is absent from the map.
std::unordered_map<int64_t, int64_t> RoundStore::WinsByPlayer(const std::string& gameId, Period period, int64_t nowMs)
{
    auto wins = database.Run("wins by player", [&](SQLite::Database& db) {
        SQLite::Statement query(
            db, std::string("SELECT player_id, SUM(win) FROM bets WHERE game_id = ? AND state = 1 AND ") +
                    PeriodColumn(period) + " = ? GROUP BY player_id");
        query.bind(1, gameId);
        query.bind(2, PeriodIndex(period, nowMs));
        std::unordered_map<int64_t, int64_t> sums;
        while (query.executeStep())
            sums[query.getColumn(0).getInt64()] = query.getColumn(1).getInt64();
        return sums;
    });
    return wins ? std::move(*wins) : std::unordered_map<int64_t, int64_t>{};
}

int64_t RoundStore::WinsOf(const std::string& gameId, int64_t playerId, Period period, int64_t nowMs)
{
    auto sum = database.Run("wins of player", [&](SQLite::Database& db) -> int64_t {
        // Without GROUP BY the sum yields one row even when no bet matches; COALESCE turns its
        // NULL into 0.
        SQLite::Statement query(
            db, std::string("SELECT COALESCE(SUM(win), 0) FROM bets WHERE game_id = ? AND state = 1 AND "
                            "player_id = ? AND ") +
                    PeriodColumn(period) + " = ?");
        query.bind(1, gameId);
        query.bind(2, playerId);
        query.bind(3, PeriodIndex(period, nowMs));
        return query.executeStep() ? query.getColumn(0).getInt64() : 0;
    });
    return sum.value_or(0);
}

std::vector<BoardRow> RoundStore::Board(const std::string& gameId, Period period, int64_t nowMs, int limit,
                                        int periodsBack)
{
    auto rows = database.Run("leaderboard", [&](SQLite::Database& db) {
        // The column name is joined into the text because a placeholder can bind only a value.
        // HAVING drops players without wins before LIMIT counts rows, and ties go to the lower
        // player id.
        SQLite::Statement query(
            db, std::string("SELECT b.player_id, p.user_key, p.name, p.picture, SUM(b.win) AS total "
                            "FROM bets b JOIN players p ON p.id = b.player_id "
                            "WHERE b.game_id = ? AND b.state = 1 AND b.") +
                    PeriodColumn(period) +
                    " = ? GROUP BY b.player_id HAVING total > 0 ORDER BY total DESC, b.player_id LIMIT ?");
        query.bind(1, gameId);
        // Periods are consecutive numbers: if nowMs falls in day 200, periodsBack 1 reads day 199.
        query.bind(2, PeriodIndex(period, nowMs) - periodsBack);
        query.bind(3, limit);
        std::vector<BoardRow> board;
        while (query.executeStep()) {
            board.push_back(BoardRow{query.getColumn(0).getInt64(), query.getColumn(1).getString(),
                                     query.getColumn(2).getString(), query.getColumn(3).getString(),
                                     query.getColumn(4).getInt64()});
        }
        return board;
    });
    return rows ? std::move(*rows) : std::vector<BoardRow>{};
}

} // namespace Backend
