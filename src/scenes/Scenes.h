#pragma once
// The build's scenes, by build position and name:
//   0 "Launch"       the launch screen (restart point of the client)
//   1 "Zorel"        the game screen for game id "4"
//   2 "ZorelJungle"  the game screen for every other game id
//   3 "MainScene"    the lobby

namespace Scenes {

inline constexpr int LaunchIndex = 0;
inline constexpr int GameIndex = 1;
inline constexpr int JungleIndex = 2;
inline constexpr int LobbyIndex = 3;

// Registers every scene's builder with the engine. Main thread; once per
// runtime.
void RegisterAll();

} // namespace Scenes
