#pragma once
// The game socket: a WebSocket server (loopback unless told otherwise; TLS
// when given certificates) that speaks Engine.IO revision 3 (path
// "/socket.io/", EIO=3, WebSocket transport only). It asks the GameInput to
// admit each connection with the credential of its URL, opens the
// namespace "/" by itself, answers pings, closes connections that stay
// silent past pingInterval + pingTimeout, and hands every client event to
// the GameInput. It is the game's GameOutput. Own threads; Beast stays
// inside GameServer.cpp.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "backend/GameInput.h"
#include "backend/GameOutput.h"
#include "backend/TlsCertificates.h"
#include "engine/base/Result.h"

namespace Backend {

struct GameServerOptions {
    // The address to bind (an IPv4 or IPv6 literal).
    std::string address = "127.0.0.1";
    // 0 = any free port.
    uint16_t port = 0;
    // WebSocket over TLS (wss) with these files when given.
    std::optional<TlsFiles> tls;
    int threads = 2;
    // Announced in the open packet; a client that sends no ping for their
    // sum is disconnected.
    int pingIntervalMs = 25000;
    int pingTimeoutMs = 60000;
    // The largest frame a client may send; the game's records are small.
    size_t maxMessageBytes = 64 * 1024;
    // Frames waiting for a client that does not read; past this the
    // connection is dropped instead of growing without bound.
    size_t maxQueuedBytes = 8 * 1024 * 1024;
    // Stamps each client frame when it has been read, so the game judges a
    // bet by when it arrived (SocketEvent::arrived); the game's own steady
    // clock. Empty = std::chrono::steady_clock.
    std::function<std::chrono::steady_clock::time_point()> clock;
};

class GameServer final : public GameOutput {
public:
    // Binds the port; nothing is served before Start(). Fails, naming the
    // port and why, when the address is not valid, the port cannot be bound
    // or the TLS files cannot be loaded. `input` must outlive the server.
    static Engine::Result<std::unique_ptr<GameServer>> Listen(const GameServerOptions& options, GameInput& input);
    ~GameServer() override;
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    uint16_t Port() const;
    // Starts accepting on the server's threads. Once.
    void Start();
    // Closes the port and every connection (each reported to the input as
    // closed), then joins the threads; idempotent.
    void Stop();

    // Open game connections (handshake done). Any thread.
    size_t Connections() const;
    // `frame` to every open connection. Any thread.
    void Broadcast(const Frame& frame);

    void Send(uint64_t link, Frame frame) override;
    void SendToMany(const std::vector<uint64_t>& links, const Frame& frame) override;
    // Hands the frames to one of the server's threads, which passes each to
    // its connection: the caller does not wait on the connections' locks.
    void SendEach(std::vector<std::pair<uint64_t, Frame>> frames) override;
    void Close(uint64_t link) override;

    struct Impl;

private:
    explicit GameServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

} // namespace Backend
