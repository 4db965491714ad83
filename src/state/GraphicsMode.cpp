/*
 * Maps modes to names and back through one table, which needs a row for each new mode.
 */
#include "state/GraphicsMode.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<GraphicsMode, std::string_view>, 4> Names = {{
    {GraphicsMode::Low, "Low"},
    {GraphicsMode::Medium, "Medium"},
    {GraphicsMode::High, "High"},
    {GraphicsMode::Ultra, "Ultra"},
}};

} // namespace

std::string_view ToString(GraphicsMode mode)
{
    for (const auto& [value, name] : Names) {
        if (value == mode)
            return name;
    }
    // A mode with no row is written as "Medium", whereas an unknown name read below gives no mode
    // at all.
    return "Medium";
}

std::optional<GraphicsMode> GraphicsModeFromName(std::string_view name)
{
    name = Engine::TrimSpaces(name);
    for (const auto& [value, text] : Names) {
        if (text == name)
            return value;
    }
    return std::nullopt;
}
