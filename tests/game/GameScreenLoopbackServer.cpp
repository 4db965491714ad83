// The loopback WebSocket server of the engine's tests, built into the game
// screen's test binary too: it plays the scripted game server.
#include "engine/net/LoopbackWsServer.cpp" // NOLINT(bugprone-suspicious-include)
