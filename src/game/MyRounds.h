#pragma once
// The player's own past rounds on this device: for each round they bet in,
// the round number, the bets per item, the result, the win and the balance
// after it. The newest 50 per player are kept (in the preference store, so
// they survive restarts).
//
// The bets per item are the layout the server accepted ("OnBetsPlaced"
// answered 200), kept as AcceptedBets until the round's result; the total,
// the win and the balance are the server's figures from the result.
//
// Pure model; main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/describe/class.hpp>

namespace Zorel::Gameplay {

// The layout of a round the server accepted (preference "LastAcceptedBets").
struct AcceptedBets {
    std::string userId;
    std::string gameId;
    int64_t round = 0;
    // Coins per item, Spots order 0..7.
    std::vector<int64_t> bets;
};
BOOST_DESCRIBE_STRUCT(AcceptedBets, (), (userId, gameId, round, bets))

struct MyRound {
    std::string userId;
    std::string gameId;
    int64_t round = 0;
    // Coins per item, Spots order 0..7; empty when the layout is not known
    // here (placed on another device).
    std::vector<int64_t> bets;
    // The server's figures.
    int64_t totalBet = 0;
    int winNo = -1;
    double win = 0;
    double balanceAfter = 0;
    bool balanceKnown = false;
};
BOOST_DESCRIBE_STRUCT(MyRound, (), (userId, gameId, round, bets, totalBet, winNo, win, balanceAfter, balanceKnown))

class MyRounds {
public:
    static constexpr size_t kKeptPerPlayer = 50;
    // Bound on the whole store, whatever the number of players.
    static constexpr size_t kKeptInAll = 200;

    // Adds `round`, replacing the same player's entry for the same game and
    // round, and drops that player's oldest beyond kKeptPerPlayer.
    void Add(MyRound round);
    // The rounds of `userId`, newest first.
    std::vector<MyRound> Of(std::string_view userId) const;

    std::string Save() const;
    // Unreadable stored text starts empty; entries past the bounds go.
    void Load(std::string_view text);

    // Coins of an eight-item layout; 0 for any other size.
    static int64_t Total(const std::vector<int64_t>& bets);

private:
    void Trim(std::string_view userId);

    // Oldest first.
    std::vector<MyRound> rounds;
};

} // namespace Zorel::Gameplay
