/*
 * Opens a TCP port and runs the threads that serve it. Open loads the TLS files and binds, so
 * those errors reach the caller before any thread exists. Start queues the first accept and puts
 * the threads on one I/O context; each successful accept hands over its socket and queues the
 * next, so at most one is pending. Join stops the context and waits for the threads.
 */
#include "backend/Listener.h"

#include <algorithm>
#include <exception>

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include "engine/base/Log.h"

namespace Backend {

namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using error_code = boost::system::error_code;

namespace {

// A failed accept (out of descriptors, for example) is tried again after
// this pause instead of spinning on the same error.
constexpr auto kAcceptRetry = std::chrono::milliseconds(100);

// `step` is set ahead of the calls it covers, so after a failure it tells Open which one to name
// in the error.
error_code LoadTls(ssl::context& context, const TlsFiles& files, std::string& step)
{
    error_code ec;
    step = "TLS options";
    context.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                            ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use,
                        ec);
    if (ec)
        return ec;
    step = "certificate " + files.certificateFile;
    if (context.use_certificate_chain_file(files.certificateFile, ec); ec)
        return ec;
    step = "key " + files.keyFile;
    context.use_private_key_file(files.keyFile, ssl::context::pem, ec);
    return ec;
}

error_code Bind(tcp::acceptor& acceptor, const ListenerOptions& options, std::string& step)
{
    error_code ec;
    step = "address " + options.address;
    const auto address = net::ip::make_address(options.address, ec);
    if (ec)
        return ec;
    const tcp::endpoint endpoint(address, options.port);
    step = "open";
    if (acceptor.open(endpoint.protocol(), ec); ec)
        return ec;
    step = "reuse address";
    // Has to precede bind: it lets a restarted server take a port whose old connections are still
    // in TIME_WAIT.
    if (acceptor.set_option(net::socket_base::reuse_address(true), ec); ec)
        return ec;
    step = "bind";
    if (acceptor.bind(endpoint, ec); ec)
        return ec;
    step = "listen";
    acceptor.listen(net::socket_base::max_listen_connections, ec);
    return ec;
}

} // namespace

Engine::Result<std::unique_ptr<Listener>> Listener::Open(const ListenerOptions& options)
{
    std::unique_ptr<Listener> listener(new Listener());
    listener->name = options.name;
    // Zero or a negative count becomes one, since without a thread nothing would run the I/O
    // context.
    listener->threadCount = std::max(1, options.threads);
    std::string step;
    error_code ec;
    if (options.tls) {
        listener->tls.emplace(ssl::context::tls_server);
        ec = LoadTls(*listener->tls, *options.tls, step);
    }
    if (!ec)
        ec = Bind(listener->acceptor, options, step);
    if (!ec) {
        step = "local port";
        // With port 0 the system picks the port, so the real one is read back from the socket.
        listener->port = listener->acceptor.local_endpoint(ec).port();
    }
    if (ec)
        return Engine::Result<std::unique_ptr<Listener>>::Failure(
            options.name + " port " + std::to_string(options.port) + ": " + step + ": " + ec.message());
    return Engine::Result<std::unique_ptr<Listener>>::Success(std::move(listener));
}

Listener::~Listener() { Join(); }

void Listener::Start(AcceptHandler accepted)
{
    // A second call returns here, leaving the first handler in place.
    if (started.exchange(true))
        return;
    handler = std::move(accepted);
    // Queued before the threads start, because run() returns at once when the context has no work.
    Accept();
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back([this] {
            try {
                ioc.run();
            } catch (const std::exception& e) {
                Engine::Log::Line(name + ": server thread ended: " + e.what());
            }
        });
    }
}

void Listener::Accept()
{
    // The new strand keeps one connection's handlers from running on two threads together.
    acceptor.async_accept(net::make_strand(ioc), [this](error_code ec, tcp::socket socket) {
        // A closed acceptor ends the chain, also when the cancelled retry timer calls Accept once
        // more.
        if (ec == net::error::operation_aborted || !acceptor.is_open())
            return;
        if (ec) {
            Engine::Log::Line(name + ": accept failed: " + ec.message());
            retry.expires_after(kAcceptRetry);
            retry.async_wait([this](error_code) { Accept(); });
            return;
        }
        // The servers' messages are small and latency matters: no Nagle delay.
        error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        handler(std::move(socket));
        Accept();
    });
}

void Listener::StopAccepting()
{
    net::post(ioc, [this] {
        error_code ignored;
        acceptor.close(ignored);
        retry.cancel();
    });
}

void Listener::Join()
{
    // Handlers still queued are not run; one already running finishes before its thread is joined.
    ioc.stop();
    for (auto& thread : threads) {
        if (thread.joinable())
            thread.join();
    }
    // A later call finds no threads, so the destructor may follow an explicit Join.
    threads.clear();
}

} // namespace Backend
