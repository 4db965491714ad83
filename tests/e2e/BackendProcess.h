#pragma once
// One `zorel backend` run by a test: short rounds, loopback ports, its own
// data folder. It is started at construction, reports where it listens, and
// dies with the test (SIGKILL from the destructor, and from the kernel
// should the test process itself die).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "support/ChildProcess.h"

namespace E2e {

struct BackendSettings {
    std::string dataDir;
    uint64_t seed = 1;
    int bettingSeconds = 10;
    int drawSeconds = 1;
    int pauseSeconds = 1;
    std::string demoPlayer = "p1";
    // 0 = any free port; a restart passes the ports of the first run.
    uint16_t gamePort = 0;
    uint16_t balancePort = 0;
    uint16_t accountPort = 0;
    uint16_t webPort = 0;
    // "seed" or "result": a backend that cheats on its draw commitments.
    std::string tamperDraw;
};

// What the backend's "listening" line says.
struct BackendEndpoints {
    std::string game;    // ws://127.0.0.1:P/socket.io/?EIO=3&transport=websocket
    std::string balance; // http://127.0.0.1:P
    std::string account; // http://127.0.0.1:P
    std::string web;     // https://127.0.0.1:P
    std::string ca;      // PEM file
    // The demo player's launch extras ("demo" of the line): its user id and
    // the game URL with its credential.
    std::string demoUserId;
    std::string demoSocketUrl;
};

class BackendProcess {
public:
    // Starts the backend and waits up to `seconds` for its listening line.
    explicit BackendProcess(const BackendSettings& settings, double seconds = 30);

    // True once the listening line was read and understood.
    bool Ready() const { return endpoints.has_value(); }
    const BackendEndpoints& Endpoints() const { return *endpoints; }
    // The settings of a second run on the same ports and data (a restart).
    BackendSettings SamePlaceSettings() const;
    // SIGKILL and reap: the backend dies as in a crash.
    void Kill() { process->Kill(); }
    // The coins of `userId` as the balance service answers; nothing on failure.
    std::optional<int64_t> Balance(const std::string& userId) const;
    // The newest round the backend has started in room `gameId`, as its
    // store says (it is written when the round opens); nothing before the
    // first or when the store cannot be read.
    std::optional<int64_t> StartedRound(const std::string& gameId = "4") const;
    // Waits up to `seconds` until round `round` (or a later one) has started
    // in room `gameId`: how a test sees rounds pass while its client looks
    // away (paused, killed). False on time-out.
    bool WaitForRound(int64_t round, double seconds, const std::string& gameId = "4") const;

private:
    BackendSettings settings;
    std::unique_ptr<TestSupport::ChildProcess> process;
    std::optional<BackendEndpoints> endpoints;
};

// The port of "scheme://127.0.0.1:PORT..."; 0 when there is none.
uint16_t PortOf(const std::string& url);

// The host:port part of "scheme://HOST:PORT[/...]", as the client's host flags take it.
std::string HostOf(const std::string& url);

// The argument list that runs `zorel` with `args` and dies with the test.
std::vector<std::string> Orphanless(std::vector<std::string> args);

} // namespace E2e
