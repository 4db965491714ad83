#pragma once
// The game screen's keys in the window (and in the control channel's "key"
// command): each key presses a named object of the scene, exactly as a
// click at its centre does, so a key can do nothing a click could not (a
// panel's dim layer takes it, a switched-off spot ignores it). The chips
// are the keys 1 to 5; the eight items sit on two rows of keys laid out as
// the table is (6 7 8 9 over Y U I O).

#include <array>
#include <optional>
#include <string_view>

namespace Zorel::Gameplay {

struct Hotkey {
    // The key's name: a digit, a lower-case letter, "backspace", "f1", "?".
    std::string_view key;
    // How the help panel writes it.
    std::string_view label;
    // The object pressed.
    std::string_view target;
    // What it does, for the help panel.
    std::string_view action;
};

inline constexpr std::array<Hotkey, 23> kHotkeys = {{
    {"1", "1", "BetValueSelect/10", "Chip 10"},     {"2", "2", "BetValueSelect/50", "Chip 50"},
    {"3", "3", "BetValueSelect/100", "Chip 100"},   {"4", "4", "BetValueSelect/1000", "Chip 1K"},
    {"5", "5", "BetValueSelect/10000", "Chip 10K"}, {"6", "6", "carrot", "Bet on carrot"},
    {"7", "7", "papaya", "Bet on papaya"},          {"8", "8", "Cabbage", "Bet on cabbage"},
    {"9", "9", "tomato", "Bet on tomato"},          {"y", "Y", "roll", "Bet on roll"},
    {"u", "U", "hotdog", "Bet on hot dog"},         {"i", "I", "pizza", "Bet on pizza"},
    {"o", "O", "chicken", "Bet on chicken"},        {"r", "R", "Rebet", "Rebet last round"},
    {"d", "D", "DoubleBets", "Double the bets"},    {"backspace", "Backspace", "UndoBet", "Undo last chip"},
    {"c", "C", "ClearBets", "Clear the table"},     {"l", "L", "OpenLeaderBoard", "Leaderboard"},
    {"s", "S", "OpenStatistics", "Statistics"},     {"h", "H", "OpenMyRounds", "My rounds"},
    {"v", "V", "OpenDrawCheck", "Fair draw check"}, {"f1", "F1", "OpenHelp", "These keys"},
    {"?", "?", "OpenHelp", "These keys"},
}};

// The object `key` presses, or none for a key that is not a hotkey.
constexpr std::optional<std::string_view> HotkeyTarget(std::string_view key)
{
    for (const Hotkey& hotkey : kHotkeys) {
        if (hotkey.key == key)
            return hotkey.target;
    }
    return std::nullopt;
}

} // namespace Zorel::Gameplay
