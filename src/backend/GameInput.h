#pragma once
// What the socket transport hands to the game logic: each client event and
// the end of each connection, by connection id.

#include "backend/SocketProtocol.h"

#include <cstdint>

namespace Backend {

class GameInput {
public:
    virtual ~GameInput() = default;
    // One event of connection `link`, on a transport thread; events of one
    // connection arrive in order, never two at once.
    virtual void OnEvent(uint64_t link, const SocketEvent& event) = 0;
    // The connection is gone; no event of it follows. Transport thread.
    virtual void OnClosed(uint64_t link) = 0;
};

} // namespace Backend
