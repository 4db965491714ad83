/*
 * Runs a WebSocket server on the loopback interface, plain or over TLS, on a thread of its own,
 * and lets a test push text, close, cut and inspect its connections. An accepted socket is either
 * held without an answer or goes through the TLS handshake if there is one, the HTTP upgrade
 * request, the WebSocket accept and then a read loop. Connections are used on the server's thread,
 * so sends and closes are posted there and return before they take effect. Counts and received
 * text cross to the caller's thread under one mutex, and WaitUntil lets a test poll for them.
 */
#include "support/LoopbackWsServer.h"

#include "engine/net/AsioDiagnostics.h"

#include <deque>
#include <mutex>
#include <thread>
#include <type_traits>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace Engine::Testing {

namespace LoopbackDetail {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;
using ErrorCode = boost::system::error_code;

// Written by the server's thread and read by the caller's, so each access takes the mutex. The
// accessors return copies, which stay valid after the lock is gone.
struct Shared {
    mutable std::mutex mutex;
    size_t accepted = 0;
    size_t opened = 0;
    std::vector<std::string> received;
    std::string lastTarget;
    std::string lastProtocols;
};

// A common face for plain and TLS connections, so that one list can hold both. The calls take no
// lock: they must be made on the server's thread.
class Connection {
public:
    virtual ~Connection() = default;
    virtual void Start() = 0;
    virtual void Send(std::string text) = 0;
    virtual void Close(uint16_t code, std::string reason) = 0;
    virtual void Drop() = 0;
    virtual bool IsOpen() const = 0;
    // Until its WebSocket handshake has ended one way or the other.
    virtual bool Handshaking() const = 0;
};

// One client from its TCP accept to its end. Each pending handler holds a shared_ptr to the
// connection, so it outlives its own operations. It must therefore be created by make_shared, and
// Start must wait until construction is over, since shared_from_this does not work inside the
// constructor.
template <bool Secure>
class ConnectionT final : public Connection, public std::enable_shared_from_this<ConnectionT<Secure>> {
    using Layer = std::conditional_t<Secure, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

public:
    ConnectionT(tcp::socket socket, ssl::context& context, Shared& state,
                const LoopbackWsServer::Options& opts) requires Secure : ws(std::move(socket), context),
                                                                         shared(state),
                                                                         options(opts)
    {}
    ConnectionT(tcp::socket socket, Shared& state, const LoopbackWsServer::Options& opts) requires(!Secure)
        : ws(std::move(socket)), shared(state), options(opts)
    {}

    void Start() override
    {
        // The branch is chosen at compile time because a plain tcp_stream has no async_handshake
        // to call.
        if constexpr (Secure) {
            ws.next_layer().async_handshake(ssl::stream_base::server, [self = this->shared_from_this()](ErrorCode ec) {
                if (ec)
                    self->handshaking = false;
                else
                    self->ReadRequest();
            });
        } else {
            ReadRequest();
        }
    }

    void Send(std::string text) override
    {
        // The queue holds the text being written as well as those waiting. Length 1 after the push
        // means that no write was running, so one is started; at 2 or more the running write's
        // handler picks the text up. Beast allows one write at a time on a stream.
        outbox.push_back(std::move(text));
        if (outbox.size() == 1)
            DoWrite();
    }

    void Close(uint16_t code, std::string reason) override
    {
        if (closing)
            return;
        // Set at once, while open stays true until the close ends, so a repeated Close in between
        // does not start a second one.
        closing = true;
        websocket::close_reason why;
        why.code = code;
        // A close frame has room for 123 bytes of reason after its two-byte code.
        why.reason = reason;
        ws.async_close(why, [self = this->shared_from_this()](ErrorCode) { self->open = false; });
    }

    void Drop() override
    {
        ErrorCode ignored;
        // Closes the TCP socket itself, with no WebSocket close frame and no TLS shutdown, so the
        // client sees a broken connection. Pending operations end with an error in their handlers.
        beast::get_lowest_layer(ws).socket().close(ignored);
        open = false;
        handshaking = false;
    }

    bool IsOpen() const override { return open; }
    bool Handshaking() const override { return handshaking; }

private:
    void ReadRequest()
    {
        // The request is read here instead of by the WebSocket accept, so that its target and
        // protocols can be recorded before the answer is sent.
        http::async_read(ws.next_layer(), buffer, request,
                         [self = this->shared_from_this()](ErrorCode ec, std::size_t) {
                             if (ec)
                                 self->handshaking = false;
                             else
                                 self->Accept();
                         });
    }

    void Accept()
    {
        {
            std::lock_guard lock(shared.mutex);
            shared.lastTarget = std::string(request.target());
            shared.lastProtocols = std::string(request[http::field::sec_websocket_protocol]);
            // Counted before the answer goes out, so a client that has seen
            // its handshake complete always finds itself counted.
            ++shared.opened;
        }
        ws.async_accept(request, [self = this->shared_from_this()](ErrorCode ec) {
            self->handshaking = false;
            if (ec)
                return;
            self->open = true;
            // Greetings are queued before the first read starts, so they go out ahead of any
            // answer to a message.
            for (const auto& text : self->options.greeting)
                self->Send(text);
            // Without a read pending, incoming messages stay unread, and Beast does not handle
            // pings or a close from the client either.
            if (self->options.readMessages)
                self->DoRead();
        });
    }

    void DoRead()
    {
        ws.async_read(buffer, [self = this->shared_from_this()](ErrorCode ec, std::size_t) {
            if (ec) {
                self->open = false;
                return;
            }
            std::string text = beast::buffers_to_string(self->buffer.data());
            // The read appends to the buffer, so without this the next message would arrive with
            // this one in front of it.
            self->buffer.consume(self->buffer.size());
            {
                std::lock_guard lock(self->shared.mutex);
                // Recorded before the answer is made, so a client that has its reply finds its
                // message in Received.
                self->shared.received.push_back(text);
            }
            if (self->options.answer) {
                for (auto& reply : self->options.answer(text))
                    self->Send(std::move(reply));
            }
            self->DoRead();
        });
    }

    void DoWrite()
    {
        ws.text(true);
        // The buffer refers to the queued string without copying it. The string must stay at the
        // front until the handler pops it; a push_back on a deque does not move it.
        ws.async_write(net::buffer(outbox.front()), [self = this->shared_from_this()](ErrorCode ec, std::size_t) {
            if (ec)
                return;
            self->outbox.pop_front();
            if (!self->outbox.empty())
                self->DoWrite();
        });
    }

    websocket::stream<Layer> ws;
    Shared& shared;
    const LoopbackWsServer::Options& options;
    bool open = false;
    // True from construction, so a connection whose handshake has not begun also counts as
    // pending. A failed one ends with both this and open false, which tells CloseOpen not to wait
    // for it.
    bool handshaking = true;
    bool closing = false;
    beast::flat_buffer buffer;
    http::request<http::string_body> request;
    std::deque<std::string> outbox;
};

} // namespace LoopbackDetail

using namespace LoopbackDetail;

// Owns the io_context, its thread and the sockets. After the constructor, the connection lists are
// used on that thread alone and need no lock.
struct LoopbackWsServer::Impl {
    explicit Impl(Options opts) : options(std::move(opts))
    {
        // An empty certificate selects plain WebSocket, here, in DoAccept and in Url.
        if (!options.certificatePem.empty()) {
            tls.use_certificate_chain(net::buffer(options.certificatePem));
            tls.use_private_key(net::buffer(options.privateKeyPem), ssl::context::pem);
        }
        // Port 0 lets the system pick a free port, so servers can run side by side. The chosen one
        // is read back after the bind and before the thread starts, and does not change, so Port
        // needs no lock.
        tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), 0);
        acceptor.open(endpoint.protocol());
        acceptor.set_option(net::socket_base::reuse_address(true));
        acceptor.bind(endpoint);
        acceptor.listen();
        port = acceptor.local_endpoint().port();
        DoAccept();
        thread = std::thread([this] { io.run(); });
    }

    ~Impl()
    {
        // The sockets are closed on the thread that uses them. The posted task counts as work, so
        // run() cannot return before it has run, even though the guard is released right after.
        // Closing makes pending handlers finish, and the join ensures that none is left when the
        // members go.
        net::post(io, [this] {
            ErrorCode ignored;
            acceptor.close(ignored);
            for (auto& connection : connections)
                connection->Drop();
            for (auto& socket : silent)
                socket.close(ignored);
            connections.clear();
            silent.clear();
        });
        work.reset();
        thread.join();
    }

    void DoAccept()
    {
        acceptor.async_accept([this](ErrorCode ec, tcp::socket socket) {
            // Closing the acceptor ends the pending accept with an error, which stops the loop.
            if (ec)
                return;
            {
                std::lock_guard lock(shared.mutex);
                ++shared.accepted;
            }
            if (!options.answerHandshake) {
                // Kept because destroying the socket would close it: the client stays connected
                // and waits for an answer that does not come.
                silent.push_back(std::move(socket));
            } else {
                std::shared_ptr<Connection> connection;
                if (options.certificatePem.empty())
                    connection = std::make_shared<ConnectionT<false>>(std::move(socket), shared, options);
                else
                    connection = std::make_shared<ConnectionT<true>>(std::move(socket), tls, shared, options);
                // Connections stay in the list after they end, so SendToNewest and CloseOpen check
                // the state of each one.
                connections.push_back(connection);
                connection->Start();
            }
            DoAccept();
        });
    }

    Options options;
    net::io_context io{1};
    // Keeps run() going while no operation is pending, until the destructor releases it.
    net::executor_work_guard<net::io_context::executor_type> work{io.get_executor()};
    ssl::context tls{ssl::context::tls_server};
    tcp::acceptor acceptor{io};
    uint16_t port = 0;
    Shared shared;
    std::vector<std::shared_ptr<Connection>> connections;
    std::vector<tcp::socket> silent;
    std::thread thread;
};

LoopbackWsServer::LoopbackWsServer(Options options) : impl(std::make_unique<Impl>(std::move(options))) {}

LoopbackWsServer::LoopbackWsServer() : LoopbackWsServer(Options{}) {}

// Defined here, where Impl is a complete type, as unique_ptr needs to delete it.
LoopbackWsServer::~LoopbackWsServer() = default;

uint16_t LoopbackWsServer::Port() const { return impl->port; }

std::string LoopbackWsServer::Url(std::string_view resource) const
{
    std::string scheme = impl->options.certificatePem.empty() ? "ws" : "wss";
    // The resource is appended as given, so it brings its own leading slash.
    return scheme + "://127.0.0.1:" + std::to_string(impl->port) + std::string(resource);
}

size_t LoopbackWsServer::Accepted() const
{
    std::lock_guard lock(impl->shared.mutex);
    return impl->shared.accepted;
}

size_t LoopbackWsServer::Opened() const
{
    std::lock_guard lock(impl->shared.mutex);
    return impl->shared.opened;
}

std::vector<std::string> LoopbackWsServer::Received() const
{
    std::lock_guard lock(impl->shared.mutex);
    return impl->shared.received;
}

std::string LoopbackWsServer::LastTarget() const
{
    std::lock_guard lock(impl->shared.mutex);
    return impl->shared.lastTarget;
}

std::string LoopbackWsServer::LastProtocols() const
{
    std::lock_guard lock(impl->shared.mutex);
    return impl->shared.lastProtocols;
}

// A client whose handshake completed may be ahead of the server's accept
// handler by a moment: a send finds no open connection yet. It is tried
// again on the server's thread for up to about two seconds.
void LoopbackWsServer::SendToNewest(Impl& server, std::string text, int attemptsLeft)
{
    // Searches from the latest accepted connection back. A newer one still in its handshake is
    // passed over if an older one is open.
    for (auto it = server.connections.rbegin(); it != server.connections.rend(); ++it) {
        if ((*it)->IsOpen())
            return (*it)->Send(std::move(text));
    }
    // The text is dropped without a report once the attempts are used up.
    if (attemptsLeft <= 0)
        return;
    // The handler holds the timer too, since destroying a timer cancels its wait.
    auto timer = std::make_shared<net::steady_timer>(server.io, std::chrono::milliseconds(5));
    timer->async_wait([&server, timer, text = std::move(text), attemptsLeft](ErrorCode ec) mutable {
        if (!ec)
            SendToNewest(server, std::move(text), attemptsLeft - 1);
    });
}

void LoopbackWsServer::Send(std::string text)
{
    // 400 attempts at 5 ms apart give the two seconds.
    net::post(impl->io, [this, text = std::move(text)]() mutable { SendToNewest(*impl, std::move(text), 400); });
}

// As with a send, a client may see its handshake complete before the
// server's accept handler has marked the connection open: a connection still
// in its handshake is closed once it opens, within about two seconds.
void LoopbackWsServer::CloseOpen(Impl& server, uint16_t code, std::string reason, int attemptsLeft)
{
    bool waiting = false;
    for (auto& connection : server.connections) {
        // A retry meets connections closed in an earlier round again; their closing flag makes the
        // repeated call do nothing. With one connection open and one in its handshake, the first
        // is closed at once and the second in a later round.
        if (connection->IsOpen())
            connection->Close(code, reason);
        else if (connection->Handshaking())
            waiting = true;
    }
    if (!waiting || attemptsLeft <= 0)
        return;
    auto timer = std::make_shared<net::steady_timer>(server.io, std::chrono::milliseconds(5));
    timer->async_wait([&server, timer, code, reason = std::move(reason), attemptsLeft](ErrorCode ec) mutable {
        if (!ec)
            CloseOpen(server, code, std::move(reason), attemptsLeft - 1);
    });
}

void LoopbackWsServer::CloseAll(uint16_t code, std::string reason)
{
    net::post(impl->io,
              [this, code, reason = std::move(reason)]() mutable { CloseOpen(*impl, code, std::move(reason), 400); });
}

void LoopbackWsServer::DropAll()
{
    // Unlike CloseAll, this also cuts connections still in their handshake, and it does not retry.
    // Sockets held without an answer are left alone.
    net::post(impl->io, [this] {
        for (auto& connection : impl->connections)
            connection->Drop();
    });
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so it runs at least once, and one that already
    // holds succeeds even with a limit of zero. It runs on the caller's thread.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace Engine::Testing
