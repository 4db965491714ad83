/*
 * Keeps coin orders and diamond purchases in SQLite, each operation being a lambda handed to
 * database.Run, whose empty result becomes the method's own failure answer. An order is opened
 * with a random token, marked paid when that token is presented, and later credited to the
 * player's balance along with the player's other paid orders; diamonds are bought out of that
 * balance. Paying, crediting and buying each run in one transaction, so a return before the commit
 * leaves the tables as they were.
 */
#include "backend/ShopStore.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sodium.h>

#include "backend/Random.h"

namespace Backend {

namespace {

// Any text other than the two later states reads as Open.
OrderState StateOf(const std::string& text)
{
    if (text == "paid")
        return OrderState::Paid;
    if (text == "credited")
        return OrderState::Credited;
    return OrderState::Open;
}

// Returns none when no row has this id. The columns are placed by position, so the SELECT must
// keep the field order of Order.
std::optional<Order> QueryOrder(SQLite::Database& db, const std::string& orderId)
{
    SQLite::Statement query(db, "SELECT order_id, player_id, amount, state, token FROM orders WHERE order_id = ?");
    query.bind(1, orderId);
    if (!query.executeStep())
        return std::nullopt;
    return Order{query.getColumn(0).getString(), query.getColumn(1).getInt64(), query.getColumn(2).getInt64(),
                 StateOf(query.getColumn(3).getString()), query.getColumn(4).getString()};
}

} // namespace

std::optional<Order> ShopStore::OpenOrder(const std::string& orderId, int64_t playerId, int64_t amount, int64_t nowMs,
                                          std::string* refusalOut)
{
    std::string local;
    // The caller may pass null, so the lambda gets a local string to write to and need not test
    // the pointer.
    std::string* refusal = refusalOut ? refusalOut : &local;
    auto order = database.Run("open order", [&](SQLite::Database& db) -> std::optional<Order> {
        // Opening can be repeated: the same id, player and amount return the stored order in
        // whatever state it has reached, with its first token. Opening order A for 500 coins twice
        // gives one row and one token; asking for A with 600 is refused.
        if (auto existing = QueryOrder(db, orderId)) {
            if (existing->playerId == playerId && existing->amount == amount)
                return existing;
            *refusal = "This order id is already used";
            return std::nullopt;
        }
        // The insert names no state, so the table's default supplies it. Reading the row back
        // returns that state together with the new token.
        SQLite::Statement insert(
            db, "INSERT INTO orders(order_id, player_id, amount, token, created_at) VALUES(?, ?, ?, ?, ?)");
        insert.bind(1, orderId);
        insert.bind(2, playerId);
        insert.bind(3, amount);
        insert.bind(4, Random::Hex(16));
        insert.bind(5, nowMs);
        insert.exec();
        return QueryOrder(db, orderId);
    });
    // An empty refusal means the lambda did not turn the order down itself, so the store failed.
    // This relies on the caller passing in an empty string.
    if (!order && refusal->empty())
        *refusal = "The order could not be stored";
    // Two optionals are nested here: the outer is empty when the run failed, the inner when the
    // order was refused. Both come out as none.
    return order ? *order : std::nullopt;
}

// A failed read gives the same answer as an unknown id: none.
std::optional<Order> ShopStore::Find(const std::string& orderId)
{
    auto order = database.Run("find order", [&](SQLite::Database& db) { return QueryOrder(db, orderId); });
    return order ? *order : std::nullopt;
}

PayOutcome ShopStore::MarkPaid(const std::string& orderId, const std::string& token, int64_t nowMs)
{
    auto outcome = database.Run("pay order", [&](SQLite::Database& db) {
        SQLite::Transaction transaction(db);
        auto order = QueryOrder(db, orderId);
        // The sizes are compared first because sodium_memcmp reads token.size() bytes from both
        // sides. An unknown order and a wrong token get the same answer, and the token is checked
        // before the state, so AlreadyPaid is told only to a caller who holds the token.
        if (!order || order->token.size() != token.size() ||
            sodium_memcmp(order->token.data(), token.data(), token.size()) != 0)
            return PayOutcome::Refused;
        if (order->state != OrderState::Open)
            return PayOutcome::AlreadyPaid;
        // The state condition keeps an order that has moved on from being set back to paid, which
        // would let it be credited again.
        SQLite::Statement update(db,
                                 "UPDATE orders SET state = 'paid', paid_at = ? WHERE order_id = ? AND state = 'open'");
        update.bind(1, nowMs);
        update.bind(2, orderId);
        update.exec();
        transaction.commit();
        return PayOutcome::Paid;
    });
    return outcome.value_or(PayOutcome::Refused);
}

std::optional<Credit> ShopStore::CreditPaidOrders(int64_t playerId, int64_t nowMs)
{
    // Two paid orders of 500 and 200 give orders = 2 and coins = 700, and the balance grows by
    // 700. A second call finds no paid rows and reports 0 and 0 with the unchanged balance.
    return database.Run("credit orders", [&](SQLite::Database& db) {
        SQLite::Transaction transaction(db);
        // SUM over no rows is NULL, which COALESCE turns into 0; COUNT gives 0 by itself.
        SQLite::Statement sum(
            db, "SELECT COUNT(*), COALESCE(SUM(amount), 0) FROM orders WHERE player_id = ? AND state = 'paid'");
        sum.bind(1, playerId);
        sum.executeStep();
        Credit credit;
        credit.orders = sum.getColumn(0).getInt();
        credit.coins = sum.getColumn(1).getInt64();
        // Ends the read before the same table is updated.
        sum.reset();
        if (credit.orders > 0) {
            // The condition is the same as the sum's and runs in the same transaction, so the
            // orders marked are the ones that were added up. Marking and adding to the balance are
            // committed together or not at all.
            SQLite::Statement mark(
                db, "UPDATE orders SET state = 'credited', credited_at = ? WHERE player_id = ? AND state = 'paid'");
            mark.bind(1, nowMs);
            mark.bind(2, playerId);
            mark.exec();
            SQLite::Statement add(db, "UPDATE players SET balance = balance + ? WHERE id = ?");
            add.bind(1, credit.coins);
            add.bind(2, playerId);
            add.exec();
        }
        SQLite::Statement balance(db, "SELECT balance FROM players WHERE id = ?");
        balance.bind(1, playerId);
        credit.balance = balance.executeStep() ? balance.getColumn(0).getInt64() : 0;
        transaction.commit();
        return credit;
    });
}

DiamondPurchase ShopStore::BuyDiamonds(int64_t playerId, const std::string& purchaseId, int diamondId, int64_t price,
                                       int64_t qty, int64_t nowMs)
{
    auto result = database.Run("buy diamonds", [&](SQLite::Database& db) {
        SQLite::Transaction transaction(db);
        // Starts out as Refused with zero figures, which is the answer for a player id that has no
        // row.
        DiamondPurchase purchase;
        SQLite::Statement figures(db, "SELECT balance, diamond_balance FROM players WHERE id = ?");
        figures.bind(1, playerId);
        if (!figures.executeStep())
            return purchase;
        purchase.balance = figures.getColumn(0).getInt64();
        purchase.diamonds = figures.getColumn(1).getInt64();
        figures.reset();
        // Looked up before the balance is tested, so a repeated request still answers
        // AlreadyBought when the first one has used up the coins.
        SQLite::Statement earlier(db, "SELECT player_id FROM diamond_purchases WHERE purchase_id = ?");
        earlier.bind(1, purchaseId);
        if (earlier.executeStep()) {
            purchase.outcome =
                earlier.getColumn(0).getInt64() == playerId ? DiamondOutcome::AlreadyBought : DiamondOutcome::Refused;
            return purchase;
        }
        // A price equal to the balance passes: 100 coins buy something for 100 and leave 0.
        if (price > purchase.balance) {
            purchase.outcome = DiamondOutcome::NotEnoughCoins;
            return purchase;
        }
        SQLite::Statement record(
            db, "INSERT INTO diamond_purchases(purchase_id, player_id, diamond_id, price, qty, created_at) "
                "VALUES(?, ?, ?, ?, ?, ?)");
        record.bind(1, purchaseId);
        record.bind(2, playerId);
        record.bind(3, diamondId);
        record.bind(4, price);
        record.bind(5, qty);
        record.bind(6, nowMs);
        record.exec();
        SQLite::Statement update(
            db, "UPDATE players SET balance = balance - ?, diamond_balance = diamond_balance + ? WHERE id = ?");
        update.bind(1, price);
        update.bind(2, qty);
        update.bind(3, playerId);
        update.exec();
        transaction.commit();
        purchase.outcome = DiamondOutcome::Bought;
        // The figures were read before the update, so the same change is applied to them here
        // instead of querying again.
        purchase.balance -= price;
        purchase.diamonds += qty;
        return purchase;
    });
    // With Failed the zeros are placeholders, not the player's figures.
    return result.value_or(DiamondPurchase{DiamondOutcome::Failed, 0, 0});
}

bool ShopStore::RecordDiamondRequest(const std::string& userRef, const std::string& diamondId,
                                     const std::string& freeFireId, int64_t nowMs)
{
    auto done = database.Run("diamond request", [&](SQLite::Database& db) {
        SQLite::Statement insert(
            db, "INSERT INTO diamond_requests(user_ref, diamond_id, free_fire_id, created_at) VALUES(?, ?, ?, ?)");
        insert.bind(1, userRef);
        insert.bind(2, diamondId);
        insert.bind(3, freeFireId);
        insert.bind(4, nowMs);
        insert.exec();
        return true;
    });
    return done.value_or(false);
}

} // namespace Backend
