#pragma once
// The reference backend: every server the client talks to, in one process,
// on its own threads. `zorel backend` runs it alone (RunBackendMain); `zorel
// play` starts it next to the client (Backend::Start) on free loopback ports.
//
//   game socket    ws://127.0.0.1:P/socket.io/   Engine.IO rev 3 over WebSocket
//   balance        http://127.0.0.1:P            POST /auth/login
//   account        http://127.0.0.1:P            sign-up, sign-in, payouts, upload
//   web services   https://127.0.0.1:P           shop, safe, ranks, payment page,
//                                                coin sellers, pictures
//
// A game connection plays only as the player of the credential its URL
// carries (MintSocketCredential, SocketUrlFor); without one it may watch.
// The web services and the account server act on a player only for that
// player's session ("Authorization: Bearer TOKEN", handed out at sign-in).
// With `listenAddress` beyond loopback the game socket (then wss) and the
// web services serve there; the plain-HTTP servers stay on loopback.
//
// Everything it keeps (players, bets, accounts, orders, certificates, keys,
// the mail outbox) lives in `dataDir`.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "backend/RoundSeeds.h"
#include "backend/SessionTokens.h"
#include "backend/SocketCredentials.h"
#include "engine/base/Result.h"

namespace Backend {

struct BackendOptions {
    // Where the game socket and the web services listen: an IP literal.
    // Beyond loopback the game socket speaks TLS (wss), and credentials
    // must be on.
    std::string listenAddress = "127.0.0.1";
    // Game connections need a player credential to play, and the calls of
    // the web services and the account server that act on a player need
    // that player's session (SessionTokens). Off (development only): a
    // connection plays as whoever its registration names, a call acts on
    // whoever its body names.
    bool credentials = true;
    // How long a minted socket credential stays valid.
    int64_t credentialLifetimeSeconds = SocketCredentials::kDefaultLifetimeSeconds;
    // How long a session handed out at sign-in stays valid.
    int64_t sessionLifetimeSeconds = SessionTokens::kDefaultLifetimeSeconds;
    // 0 = any free port; the ports actually bound are in Backend::Ports().
    int gamePort = 3000;
    int balancePort = 4000;
    int accountPort = 5000;
    int webPort = 8443;
    // Created when absent: the database, certificates, pictures, outbox.
    std::string dataDir;
    // Makes the draws reproducible; without it they are seeded at random.
    std::optional<uint64_t> seed;
    double bettingSeconds = 30;
    // From time-up to the result: the client spins its needle about 8 s.
    double drawSeconds = 8;
    // From the result to the next round: the client's result sequence takes
    // about 9.3 s (spin to the item, then the panel).
    double pauseSeconds = 10;
    // A player created with `startingBalance` coins when absent.
    std::optional<std::string> demoPlayer;
    // Every mailed code is also printed on standard error (the backend that
    // `zorel play` embeds for one player on their own machine).
    bool codesOnTerminal = false;
    int64_t startingBalance = 10000;
    // The prize shown on the weekly board.
    int64_t weeklyPrize = 100000;
    // Engine.IO heartbeat announced in the open packet; a connection silent
    // for their sum is closed.
    int pingIntervalMs = 25000;
    int pingTimeoutMs = 60000;
    // Worker threads of the HTTP services, each.
    int threads = 2;
    // I/O threads of the game socket; 0 = one per processor, 2 to 8: the
    // last second of a round brings every player's bets at once, and each
    // bet is a read and a reply on loopback-speed sockets.
    int gameThreads = 0;
    // Tests of the client's draw check only: reveal a wrong seed or result.
    DrawTamper tamperDraw = DrawTamper::None;
};

struct BackendPorts {
    uint16_t game = 0;
    uint16_t balance = 0;
    uint16_t account = 0;
    uint16_t web = 0;
};

class Backend {
public:
    // Opens the data folder, binds every port on 127.0.0.1 and starts
    // serving on the backend's own threads. A failure says what failed
    // ("web port 8443: bind: Address already in use") and leaves nothing
    // running. Any thread.
    static Engine::Result<std::unique_ptr<Backend>> Start(const BackendOptions& options);

    ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    // The ports actually bound. Valid for the life of the object.
    BackendPorts Ports() const;
    // The CA certificate (PEM) that signed the web services' certificate.
    std::string CaFile() const;
    // The one JSON line that says where the backend listens, without a
    // newline: {"listening":{"game":...,"balance":...,"account":...,"web":...,"ca":...}}.
    // With a demo player it also holds that player's launch extras, with a
    // fresh credential: "demo":{"userId":...,"url":...,"socketUrl":...}.
    std::string ListeningLine() const;

    // A credential for the game socket that lets a connection play as
    // `userId` (the game's user id, 1..64 bytes: what "RegisterPlayer" and
    // the bets name) for `credentialLifetimeSeconds` from now. It goes into
    // the socket URL as the query parameter "token"; SocketUrlFor does that.
    // Empty when credentials are off. Any thread.
    std::string MintSocketCredential(const std::string& userId) const;
    // The game socket's URL with a fresh credential for `userId`: what a
    // host application passes to the client as the launch extra
    // "socketUrl". Any thread.
    std::string SocketUrlFor(const std::string& userId) const;

    // Stops every server and joins every thread; idempotent. Rounds in
    // progress are left open and refunded at the next start.
    void Stop();
    // Blocks until Stop() has finished (from any other thread).
    void Wait();

    // Sends one event to every open game connection, registered or not. For
    // load measurements; `jsonObject` must be a JSON object's text. Any thread.
    void BroadcastToAll(const std::string& event, const std::string& jsonObject);
    // Open game connections. Any thread.
    size_t GameConnections() const;

private:
    struct Impl;
    explicit Backend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

// `zorel backend`: starts, prints ListeningLine() on stdout (flushed) and
// runs until SIGINT or SIGTERM. Returns the process exit status. Call it
// from the main thread before any other thread exists.
int RunBackendMain(const BackendOptions& options);

} // namespace Backend
