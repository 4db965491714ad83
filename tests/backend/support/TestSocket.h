#pragma once
// A game client for tests: one WebSocket to the backend's game port that
// speaks just enough Engine.IO (revision 3) to send events and wait for the
// server's frames. Every wait has a deadline; nothing sleeps. One thread.

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include <boost/json/value.hpp>

namespace BackendTest {

using namespace std::chrono_literals;

class TestSocket {
public:
    static constexpr const char* kGameTarget = "/socket.io/?EIO=3&transport=websocket";

    // Connects and upgrades at `target`. None (and `error` set, with the
    // HTTP status for a refused upgrade) when it cannot.
    static std::unique_ptr<TestSocket> Connect(uint16_t port, const std::string& target = kGameTarget,
                                               std::string* error = nullptr);
    ~TestSocket();

    // Sends one text frame; false once the connection is gone.
    bool Send(const std::string& text);
    // "42[name,payload]" or "42<id>[name,payload]"; `payload` null = none.
    bool Emit(const std::string& name, const boost::json::value& payload = nullptr,
              std::optional<int64_t> ackId = std::nullopt);

    // The next text frame, or none when `timeout` passes or the server closes.
    std::optional<std::string> Next(std::chrono::milliseconds timeout = 5s);
    // Reads on until the event `name` arrives; its payload (null when none),
    // or none at the deadline. Frames read on the way are kept in Seen().
    std::optional<boost::json::value> WaitEvent(const std::string& name, std::chrono::milliseconds timeout = 5s);
    // The argument of the acknowledgement `id`.
    std::optional<boost::json::value> WaitAck(int64_t id, std::chrono::milliseconds timeout = 5s);
    // True when the server closes the connection within `timeout`.
    bool WaitClosed(std::chrono::milliseconds timeout = 5s);

    bool Closed() const;
    // Every frame read so far, oldest first.
    const std::deque<std::string>& Seen() const { return seen; }

    struct Impl;

private:
    explicit TestSocket(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
    std::deque<std::string> seen;
};

// The name and payload of an event frame "42[...]"; none for other frames.
std::optional<std::pair<std::string, boost::json::value>> EventOf(const std::string& frame);

} // namespace BackendTest
