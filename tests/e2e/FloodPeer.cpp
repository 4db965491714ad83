// The loopback WebSocket server of the engine's tests, built into the
// whole-system tests too: it plays a game server that floods the client.
#include "engine/net/LoopbackWsServer.cpp" // NOLINT(bugprone-suspicious-include)
