#pragma once
// The graphics quality setting; stored by name ("Medium").

#include <cstdint>
#include <optional>
#include <string_view>

#include "state/TextConversion.h"

enum class GraphicsMode : int32_t { Low = 0, Medium = 1, High = 2, Ultra = 3 };

std::string_view ToString(GraphicsMode mode);
// The mode named exactly `name` (surrounding spaces allowed), or nothing.
std::optional<GraphicsMode> GraphicsModeFromName(std::string_view name);

template <>
struct DravenuPlugin::TextConversion<GraphicsMode> {
    static constexpr std::string_view Name = "GraphicsMode";
    static std::optional<GraphicsMode> Parse(std::string_view text) { return GraphicsModeFromName(text); }
};
