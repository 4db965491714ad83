#include "backend/BetStatements.h"

#include <algorithm>

namespace Backend {

namespace {

int64_t Sum(const ItemTotals& totals)
{
    int64_t sum = 0;
    for (int64_t total : totals)
        sum += total;
    return sum;
}

} // namespace

BetStatements::BetStatements(SQLite::Database& db)
    : balance(db, "SELECT balance FROM players WHERE id = ?"),
      openTotals(db, "SELECT carrot, papaya, cabbage, tomato, roll, hotdog, pizza, chicken FROM bets "
                     "WHERE game_id = ? AND round_no = ? AND player_id = ? AND state = 0"),
      charge(db, "UPDATE players SET balance = balance - ? WHERE id = ?"),
      upsert(db, "INSERT INTO bets(game_id, round_no, player_id, carrot, papaya, cabbage, tomato, roll, hotdog, pizza, "
                 "chicken, bat, updated_at) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                 "ON CONFLICT(game_id, round_no, player_id) DO UPDATE SET "
                 "carrot = excluded.carrot, papaya = excluded.papaya, cabbage = excluded.cabbage, "
                 "tomato = excluded.tomato, roll = excluded.roll, hotdog = excluded.hotdog, "
                 "pizza = excluded.pizza, chicken = excluded.chicken, bat = excluded.bat, "
                 "updated_at = excluded.updated_at")
{}

std::optional<int64_t> BetStatements::Balance(int64_t playerId)
{
    balance.tryReset();
    balance.bind(1, playerId);
    std::optional<int64_t> value;
    if (balance.executeStep())
        value = balance.getColumn(0).getInt64();
    // Reset at once: a kept statement left on a row would hold its read open.
    // (tryReset: a failed step of the last batch must not fail this one.)
    balance.tryReset();
    return value;
}

ItemTotals BetStatements::OpenTotals(const PlacedBet& bet)
{
    openTotals.tryReset();
    openTotals.bind(1, bet.gameId);
    openTotals.bind(2, bet.round);
    openTotals.bind(3, bet.playerId);
    ItemTotals totals{};
    if (openTotals.executeStep()) {
        for (int item = 0; item < kItemCount; ++item)
            totals[static_cast<size_t>(item)] = openTotals.getColumn(item).getInt64();
    }
    openTotals.tryReset();
    return totals;
}

void BetStatements::Write(const PlacedBet& bet, const ItemTotals& totals, int64_t stake)
{
    upsert.tryReset();
    upsert.bind(1, bet.gameId);
    upsert.bind(2, bet.round);
    upsert.bind(3, bet.playerId);
    for (int item = 0; item < kItemCount; ++item)
        upsert.bind(4 + item, totals[static_cast<size_t>(item)]);
    upsert.bind(12, stake);
    upsert.bind(13, bet.nowMs);
    upsert.exec();
}

BetOutcome BetStatements::Place(const PlacedBet& bet)
{
    const auto funds = Balance(bet.playerId);
    if (!funds)
        return BetOutcome{false, "Unknown player", 0};
    // A player cannot take a chip back, so a total lower than the stored
    // one only comes from a client that lost its own record (a restart in
    // the last second sends zeros). Keeping the larger total per item means
    // no accepted bet is ever refunded by such a resend.
    const ItemTotals stored = OpenTotals(bet);
    ItemTotals merged{};
    for (size_t item = 0; item < merged.size(); ++item)
        merged[item] = std::max(stored[item], bet.totals[item]);
    const int64_t difference = Sum(merged) - Sum(stored);
    if (difference > *funds)
        return BetOutcome{false, "Not enough balance for these bets", *funds};
    // Equal totals (a resend) change nothing, so they write nothing.
    if (difference > 0) {
        charge.tryReset();
        charge.bind(1, difference);
        charge.bind(2, bet.playerId);
        charge.exec();
        Write(bet, merged, Sum(merged));
    }
    return BetOutcome{true, "Bets placed", *funds - difference};
}

} // namespace Backend
