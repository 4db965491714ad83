#pragma once
// A whole backend on free loopback ports in a scratch folder, with short
// rounds, for contract and flow tests. Stops (and removes its folder) when
// it goes.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/value.hpp>

#include "backend/Backend.h"
#include "backend/support/HttpCall.h"
#include "backend/support/ScratchDir.h"

namespace BackendTest {

class RunningBackend {
public:
    // Starts with betting/draw/pause seconds as given; the demo player
    // "demo" has 10000 coins.
    explicit RunningBackend(double bettingSeconds = 30, double drawSeconds = 0.3, double pauseSeconds = 0.3);
    // Starts another backend on the data folder of `previous`, which must be stopped.
    void Restart();

    Backend::Backend& Server() { return *server; }
    const Backend::BackendOptions& Options() const { return options; }
    std::string Balance(const std::string& path = "") const;
    std::string Account(const std::string& path = "") const;
    std::string Web(const std::string& path = "") const;
    std::string Ca() const { return server->CaFile(); }
    uint16_t GamePort() const { return server->Ports().game; }
    // The game socket's target ("/socket.io/?EIO=3&transport=websocket&token=…")
    // with a fresh credential for `userId`, as a host application gets it.
    std::string GameTarget(const std::string& userId) const;
    std::string DataDir() const { return options.dataDir; }

    // The balance service's figure for `userId`; none when it refuses.
    std::optional<int64_t> BalanceOf(const std::string& userId) const;
    // The mails of the outbox, oldest first.
    std::vector<boost::json::object> Mails() const;
    // The last one-time password mailed to `email`, or "".
    std::string LastOtp(const std::string& email) const;

private:
    ScratchDir dir;
    Backend::BackendOptions options;
    std::unique_ptr<Backend::Backend> server;
};

// The body as JSON; null when it is not JSON.
boost::json::value JsonOf(const HttpResult& result);

} // namespace BackendTest
