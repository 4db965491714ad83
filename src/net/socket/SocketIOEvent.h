#pragma once
// One event of the game socket as the game's handlers receive it: the
// server's events (delivered on the main thread) and the socket's own
// pseudo-events "open", "close", "error" (network thread), "connect" and
// "disconnect" (main thread).

#include <string>

#include <boost/json/value.hpp>

namespace SocketIO {

struct SocketIOEvent {
    SocketIOEvent() = default;
    // An event named `eventName` carrying `payload` (null for none).
    explicit SocketIOEvent(std::string eventName, boost::json::value payload = nullptr);

    std::string name;
    // The event's single object argument; null when it carried none.
    boost::json::value data;

    // True when the event carried a payload.
    bool HasData() const { return !data.is_null(); }
    // "[SocketIOEvent: name=<name>, data=<JSON text or null>]", for logs.
    std::string ToString() const;
};

} // namespace SocketIO
