#pragma once
// Player names as the table's small labels show them: a name chosen on the
// server can be as long as the player likes, the cards and rows it appears
// on cannot grow with it. Pure; any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace Zorel::UI {

// `name` cut to `maxCodePoints` code points, the last one an ellipsis when
// anything was cut. UTF-8 sequences are never split; surrounding spaces go.
std::string DisplayName(std::string_view name, size_t maxCodePoints);

} // namespace Zorel::UI
