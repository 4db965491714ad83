#pragma once
// A node.js socket.io server from the npm cache (tests/net/peers/*.js), run
// as a child process on 127.0.0.1 for interop tests. The script writes one
// JSON object per line on stdout and reads commands the same way on stdin.
// Stops by itself when destroyed: stdin is closed, and the process (found by
// its pid) is killed if it has not ended within two seconds.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <boost/json/object.hpp>
#include <sys/types.h>

namespace SocketIO::Testing {

class NodePeer {
public:
    using Line = boost::json::object;
    using Predicate = std::function<bool(const Line&)>;

    // Starts `node tests/net/peers/<script>` with the npm folder `peer`
    // ("sio2" or "sio4" under $ZOREL_NPM_DIR, default ~/.cache/zorel/npm)
    // and the extra environment `env` ("NAME=value"), then waits for its
    // {"listening":PORT} line. No peer, and `whyNot` set, when node or the
    // package is missing or the server does not come up.
    static std::unique_ptr<NodePeer> Start(const std::string& peer, const std::string& script,
                                           const std::vector<std::string>& env, std::string& whyNot);
    ~NodePeer();
    NodePeer(const NodePeer&) = delete;
    NodePeer& operator=(const NodePeer&) = delete;

    uint16_t Port() const { return port; }
    // "ws://127.0.0.1:<port>/socket.io/?EIO=3&transport=websocket".
    std::string Url() const;
    // Writes one command line.
    void Send(const std::string& jsonLine);
    // The first line from index `from` on that satisfies `predicate`, waiting
    // up to `limit`; none when it did not come.
    std::optional<Line> WaitFor(const Predicate& predicate, std::chrono::milliseconds limit, size_t from = 0);
    // Every line so far.
    std::vector<Line> Lines() const;
    size_t Count(const Predicate& predicate) const;

private:
    NodePeer() = default;
    void ReadOutput();

    pid_t pid = -1;
    int input = -1;
    int output = -1;
    uint16_t port = 0;
    mutable std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Line> lines;
    std::thread reader;
};

// True when `line` has the member `key`.
NodePeer::Predicate Has(const char* key);

} // namespace SocketIO::Testing
