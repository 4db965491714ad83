#pragma once

namespace Scenes {

// The lobby ("MainScene", build position 3): sign-in, registration, password
// reset, home, the in-game overlay, settings and the small panels, with the
// wallet panels of BuildLobbyPanels. The sign-in panel is what shows first,
// over the home screen.
void BuildLobbyScene();

} // namespace Scenes
