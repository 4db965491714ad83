#pragma once
// The accepting side of the backend's servers (HTTP and game socket): one
// I/O context and its threads, one acceptor bound by Open, the TLS context
// when given certificates, and a pause after a failed accept. Each accepted
// connection goes to the server's own handler; Asio stays inside the
// servers' .cpp files, which are the only includers.

#include "engine/net/AsioDiagnostics.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "backend/TlsCertificates.h"
#include "engine/base/Result.h"

namespace Backend {

struct ListenerOptions {
    // Names the server in errors and log lines ("game", "balance", ...).
    std::string name;
    // An IPv4 or IPv6 literal.
    std::string address = "127.0.0.1";
    // 0 = any free port.
    uint16_t port = 0;
    std::optional<TlsFiles> tls;
    int threads = 2;
};

class Listener {
public:
    using Socket = boost::asio::ip::tcp::socket;
    // Called on one of the listener's threads for each connection, its
    // socket on a strand of its own.
    using AcceptHandler = std::function<void(Socket socket)>;

    // Loads the TLS files and binds the port; nothing is accepted before
    // Start(). The error names the server, the port and the step that
    // failed ("web port 8443: bind: Address already in use").
    static Engine::Result<std::unique_ptr<Listener>> Open(const ListenerOptions& options);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // The port actually bound.
    uint16_t Port() const { return port; }
    // The TLS context, or null without certificates. Lives as long as the
    // listener, which outlives every connection it accepted.
    boost::asio::ssl::context* Tls() { return tls ? &*tls : nullptr; }

    // The I/O context the listener's threads run, for strands of the
    // server's own; it lives as long as the listener.
    boost::asio::io_context& Context() { return ioc; }
    // Starts accepting and the threads. Once; `accepted` lives as long as
    // the listener.
    void Start(AcceptHandler accepted);
    // Closes the port (on the listener's threads); connections stay open.
    // Any thread.
    void StopAccepting();
    // Stops the I/O context and joins the threads; idempotent. Not from one
    // of the listener's threads.
    void Join();

private:
    Listener() = default;
    void Accept();

    std::string name;
    int threadCount = 1;
    uint16_t port = 0;
    AcceptHandler handler;
    // Before the I/O context: connections that the context destroys still
    // refer to it.
    std::optional<boost::asio::ssl::context> tls;
    boost::asio::io_context ioc;
    boost::asio::ip::tcp::acceptor acceptor{ioc};
    boost::asio::steady_timer retry{ioc};
    std::vector<std::thread> threads;
    std::atomic<bool> started{false};
};

} // namespace Backend
