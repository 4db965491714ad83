#pragma once
// The shared enumerations of the game. Only Spots values travel on the
// socket (win numbers); the others are local. Values read from the server go
// through the checked conversions here, never a bare cast.

#include <optional>

#include <boost/describe/enum.hpp>

namespace Zorel::Utility {

// Win numbers and the indices of the eight bet items, in the order every
// list of item pictures, rings and highlights follows. veg and nonveg are
// group results; no bet is placed on them.
enum class Spots : int {
    carrot = 0,
    papaya = 1,
    Cabbage = 2,
    tomato = 3,
    roll = 4,
    hotdog = 5,
    pizza = 6,
    chicken = 7,
    veg = 8,
    nonveg = 9
};
BOOST_DESCRIBE_ENUM(Spots, carrot, papaya, Cabbage, tomato, roll, hotdog, pizza, chicken, veg, nonveg)

// The number of items that carry bets (0 to 7) and of all win numbers (0 to 9).
inline constexpr int kBetSpotCount = 8;
inline constexpr int kWinNumberCount = 10;

// The win number `value` as Spots; none outside 0..9.
constexpr std::optional<Spots> ToSpots(int value)
{
    if (value < 0 || value >= kWinNumberCount)
        return std::nullopt;
    return static_cast<Spots>(value);
}

// True for the eight items that carry bets.
constexpr bool IsBetSpot(int value) { return value >= 0 && value < kBetSpotCount; }

} // namespace Zorel::Utility

namespace Zorel::Gameplay {

enum class gameState : int { canBet = 0, cannotBet = 1, wait = 2 };
BOOST_DESCRIBE_ENUM(gameState, canBet, cannotBet, wait)

} // namespace Zorel::Gameplay

namespace Shared {

// Each enumerator's value is its worth in coins.
enum class Chip : int { Chip10 = 10, Chip50 = 50, Chip100 = 100, Chip1000 = 1000, Chip10000 = 10000 };
BOOST_DESCRIBE_ENUM(Chip, Chip10, Chip50, Chip100, Chip1000, Chip10000)

// The chip worth `coins`; none for any other amount.
constexpr std::optional<Chip> ToChip(int coins)
{
    switch (coins) {
    case 10: return Chip::Chip10;
    case 50: return Chip::Chip50;
    case 100: return Chip::Chip100;
    case 1000: return Chip::Chip1000;
    case 10000: return Chip::Chip10000;
    default: return std::nullopt;
    }
}

enum class GameState : int { canBet = 0, cannotBet = 1, wait = 2 };
BOOST_DESCRIBE_ENUM(GameState, canBet, cannotBet, wait)

enum class Spot : int { left = 0, middle = 1, right = 2 };
BOOST_DESCRIBE_ENUM(Spot, left, middle, right)

enum class GameId : int { SevenUpDown = 1, DragonVsTiger = 2, AndarBhar = 3 };
BOOST_DESCRIBE_ENUM(GameId, SevenUpDown, DragonVsTiger, AndarBhar)

} // namespace Shared
