// The loopback WebSocket server of the engine's tests, built into this test
// binary too: the socket component's tests talk to it the same way.
#include "engine/net/LoopbackWsServer.cpp" // NOLINT(bugprone-suspicious-include)
