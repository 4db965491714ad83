#pragma once
// The control scheme setting; stored by name ("Touch").

#include <cstdint>
#include <optional>
#include <string_view>

#include "state/TextConversion.h"

enum class GameControlMode : int32_t { Touch = 0, JoystickLeft = 1, JoystickRight = 2 };

std::string_view ToString(GameControlMode mode);
// The mode named exactly `name` (surrounding spaces allowed), or nothing.
std::optional<GameControlMode> GameControlModeFromName(std::string_view name);

template <>
struct DravenuPlugin::TextConversion<GameControlMode> {
    static constexpr std::string_view Name = "GameControlMode";
    static std::optional<GameControlMode> Parse(std::string_view text) { return GameControlModeFromName(text); }
};
