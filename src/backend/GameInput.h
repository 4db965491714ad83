#pragma once
// What the socket transport hands to the game logic: each client event and
// the end of each connection, by connection id.

#include <cstdint>
#include <string>
#include <string_view>

#include "backend/SocketProtocol.h"

namespace Backend {

class GameInput {
public:
    virtual ~GameInput() = default;
    // A connection asks to open, carrying `credential` (the text of its
    // URL's credential parameter, empty without one). An empty answer lets
    // it in; otherwise the answer is why it is refused, and no event of it
    // follows. When let in, OnClosed(link) always follows at its end.
    // Transport thread, before any event of `link`.
    virtual std::string Admit(uint64_t /*link*/, std::string_view /*credential*/) { return {}; }
    // One event of connection `link`, on a transport thread; events of one
    // connection arrive in order, never two at once.
    virtual void OnEvent(uint64_t link, const SocketEvent& event) = 0;
    // The connection is gone; no event of it follows. Transport thread.
    virtual void OnClosed(uint64_t link) = 0;
};

} // namespace Backend
