#pragma once
// Coin orders of the payment page and the diamond requests. An order moves
// open -> paid (the page's pay button) -> credited (the shop's credit call),
// each step once, so coins are credited only for a paid order and never
// twice. Any thread (through Database).

#include <optional>
#include <string>

#include "backend/Database.h"

namespace Backend {

enum class OrderState { Open, Paid, Credited };

struct Order {
    std::string orderId;
    int64_t playerId = 0;
    int64_t amount = 0;
    OrderState state = OrderState::Open;
    // Proves that a pay request comes from the page shown for this order.
    std::string token;
};

enum class PayOutcome { Paid, AlreadyPaid, Refused };

struct Credit {
    int orders = 0;
    int64_t coins = 0;
    int64_t balance = 0;
};

// Failed: the store could not be read or written.
enum class DiamondOutcome { Bought, AlreadyBought, NotEnoughCoins, Refused, Failed };

struct DiamondPurchase {
    DiamondOutcome outcome = DiamondOutcome::Refused;
    // The player's figures after the purchase (or as they are, when refused).
    int64_t balance = 0;
    int64_t diamonds = 0;
};

class ShopStore {
public:
    explicit ShopStore(Database& database_) : database(database_) {}

    // The order `orderId`, created open when new. None (and `refusal` set)
    // when that id already belongs to another player or amount.
    std::optional<Order> OpenOrder(const std::string& orderId, int64_t playerId, int64_t amount, int64_t nowMs,
                                   std::string* refusal);
    std::optional<Order> Find(const std::string& orderId);
    // Marks an open order paid when `token` is the order's (constant time).
    PayOutcome MarkPaid(const std::string& orderId, const std::string& token, int64_t nowMs);
    // Credits every paid order of the player that is not credited yet.
    std::optional<Credit> CreditPaidOrders(int64_t playerId, int64_t nowMs);

    // Takes `price` coins from the player and gives `qty` diamonds, once per
    // `purchaseId`: the same id again answers AlreadyBought and changes
    // nothing; an id of another player is Refused; a balance that does not
    // cover the price is NotEnoughCoins.
    DiamondPurchase BuyDiamonds(int64_t playerId, const std::string& purchaseId, int diamondId, int64_t price,
                                int64_t qty, int64_t nowMs);

    bool RecordDiamondRequest(const std::string& userRef, const std::string& diamondId, const std::string& freeFireId,
                              int64_t nowMs);

private:
    Database& database;
};

} // namespace Backend
