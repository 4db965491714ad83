#pragma once
// How the player tools name and picture the ten win numbers (Spots order):
// the eight items, then the two group results.

#include <array>
#include <string_view>

namespace Zorel::Gameplay {

inline constexpr std::array<std::string_view, 10> kItemDisplayNames = {
    "Carrot", "Papaya", "Cabbage", "Tomato", "Roll", "Hot dog", "Pizza", "Chicken", "Veg", "Non-veg",
};
// Pictures in assets/, without ".svg".
inline constexpr std::array<std::string_view, 10> kItemSprites = {
    "carrot", "papaya", "cabbage", "tomato", "roll", "hotdog", "pizza", "chicken", "veg", "nonveg",
};

// The display name of win number `winNo`; "?" outside 0..9.
constexpr std::string_view ItemDisplayName(int winNo)
{
    return winNo >= 0 && winNo < 10 ? kItemDisplayNames[static_cast<size_t>(winNo)] : std::string_view("?");
}

} // namespace Zorel::Gameplay
