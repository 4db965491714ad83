#pragma once
// An in-process WebSocket server on 127.0.0.1 (free port) for the client's
// tests: plain or TLS, it records what it receives and sends, closes or drops
// on request. Everything runs on its own I/O thread; the accessors are
// thread-safe. Stops by itself when destroyed.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Testing {

class LoopbackWsServer {
public:
    struct Options {
        // TLS with this certificate and key (PEM); plain when empty.
        std::string certificatePem;
        std::string privateKeyPem;
        // False: accept TCP connections but never answer the handshake.
        bool answerHandshake = true;
        // False: never read after the handshake, so a client's close is
        // never answered (a stalled peer).
        bool readMessages = true;
        // Sent on each connection right after its handshake, in order.
        std::vector<std::string> greeting;
        // Called on the server's thread with each text received; what it
        // returns is sent back on the same connection, in order.
        std::function<std::vector<std::string>(const std::string& received)> answer;
    };

    explicit LoopbackWsServer(Options options);
    LoopbackWsServer();
    ~LoopbackWsServer();
    LoopbackWsServer(const LoopbackWsServer&) = delete;
    LoopbackWsServer& operator=(const LoopbackWsServer&) = delete;

    uint16_t Port() const;
    // "ws://127.0.0.1:<port>" (or wss://) followed by `resource`.
    std::string Url(std::string_view resource = "/") const;

    // TCP connections accepted and WebSocket handshakes completed so far.
    size_t Accepted() const;
    size_t Opened() const;
    // Text messages received over all connections, in arrival order.
    std::vector<std::string> Received() const;
    // Request target and Sec-WebSocket-Protocol of the last handshake.
    std::string LastTarget() const;
    std::string LastProtocols() const;

    // Sends one text message on the newest open connection.
    void Send(std::string text);
    // Starts the closing handshake on every open connection, and on one
    // still in its handshake once it opens.
    void CloseAll(uint16_t code, std::string reason);
    // Drops every connection without a closing handshake.
    void DropAll();

private:
    struct Impl;
    static void SendToNewest(Impl& server, std::string text, int attemptsLeft);
    static void CloseOpen(Impl& server, uint16_t code, std::string reason, int attemptsLeft);
    std::unique_ptr<Impl> impl;
};

// Polls `condition` until it holds or `limit` has passed; true when it held.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds limit = std::chrono::milliseconds(10'000));

} // namespace Engine::Testing
