#pragma once
// The game socket's wire rules as a server speaking Engine.IO revision 3
// with Socket.IO on top: the frames the server writes, and what one text
// frame from a client asks of it. Pure, so every rule is testable without
// a socket; the Beast session (GameServer.cpp) only carries the frames.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

namespace Backend {

// One Socket.IO event from a client on the namespace "/".
struct SocketEvent {
    SocketEvent() = default;
    // The event as a client sent it, not stamped (tests, fuzzing).
    SocketEvent(std::string name_, boost::json::object payload_, bool hasPayload_, std::optional<int64_t> ackId_)
        : name(std::move(name_)), payload(std::move(payload_)), hasPayload(hasPayload_), ackId(ackId_)
    {}

    std::string name;
    // The event's object argument; empty when it carried none.
    boost::json::object payload;
    bool hasPayload = false;
    // Set when the client expects an acknowledgement.
    std::optional<int64_t> ackId;
    // When the transport decoded the frame; none when the event did not
    // come through a socket (the hub then takes its own clock's now).
    std::optional<std::chrono::steady_clock::time_point> arrived;
};

enum class FrameKind {
    // Nothing to do (a client's pong, "40" for "/", a noop).
    Ignore,
    // Answer with `reply` (a pong).
    Reply,
    // A ping: answer with `reply` and restart the silence timer.
    Ping,
    // Hand `event` to the game.
    Event,
    // Close the connection: Engine.IO close, Socket.IO disconnect of "/".
    Close,
    // Not a packet the server takes: log `problem`, keep the connection.
    Malformed,
};

struct FrameAction {
    FrameKind kind = FrameKind::Ignore;
    std::string reply;
    SocketEvent event;
    std::string problem;
};

class SocketProtocol {
public:
    // "0{"sid":…,"upgrades":[],"pingInterval":…,"pingTimeout":…}".
    static std::string OpenFrame(std::string_view sid, int pingIntervalMs, int pingTimeoutMs);
    // "40": the namespace "/" is open (the client never asks for it).
    static std::string ConnectFrame();
    // "42["name",payload]"; `payload` must be an object, or null for none.
    static std::string EventFrame(std::string_view name, const boost::json::value& payload);
    // "43<id>[argument]".
    static std::string AckFrame(int64_t id, const boost::json::value& argument);

    // What one text frame from a client asks. Never throws.
    static FrameAction Receive(std::string_view text);

    // True for the upgrade request's target: path "/socket.io/" with
    // EIO=3 and transport=websocket in its query.
    static bool IsGameTarget(std::string_view target, std::string* problem = nullptr);
    // The value of the first `key=value` of the target's query, as sent
    // (no unescaping: the values the server reads need none); empty when
    // the key is absent.
    static std::string_view QueryValue(std::string_view target, std::string_view key);
};

} // namespace Backend
