#pragma once

#include <string_view>

namespace Scenes {

// A scene that shows only its name; stands in for screens still to come.
void BuildPlaceholder(std::string_view sceneName);

} // namespace Scenes
