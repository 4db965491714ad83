#pragma once

namespace Scenes {

// The launch screen: the splash picture and the launch component.
void BuildLaunch();

} // namespace Scenes
