/*
 * One table serves both directions, so a mode's written name is the one read back.
 */
#include "state/GameControlMode.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<GameControlMode, std::string_view>, 3> Names = {{
    {GameControlMode::Touch, "Touch"},
    {GameControlMode::JoystickLeft, "JoystickLeft"},
    {GameControlMode::JoystickRight, "JoystickRight"},
}};

} // namespace

std::string_view ToString(GameControlMode mode)
{
    for (const auto& [value, name] : Names) {
        if (value == mode)
            return name;
    }
    // Reached only by a value outside the table, such as a cast from 7.
    return "Touch";
}

std::optional<GameControlMode> GameControlModeFromName(std::string_view name)
{
    // After trimming, case still counts: " Touch " matches, "touch" does not.
    name = Engine::TrimSpaces(name);
    for (const auto& [value, text] : Names) {
        if (text == name)
            return value;
    }
    return std::nullopt;
}
