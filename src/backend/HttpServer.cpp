/*
 * Runs each accepted connection as a session that reads a header, checks the body size against the
 * limit for its path, reads the body, calls the handler and writes the answer. A kept-alive
 * connection then goes round again; otherwise it is closed. Each step starts the next from its
 * completion handler, so the session's members need no lock. The pending operation holds the
 * session's shared_ptr: when a step returns without starting another, the session is destroyed and
 * its socket closes.
 */
#include "backend/HttpServer.h"

#include "engine/net/AsioDiagnostics.h"

#include <array>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include "backend/Listener.h"
#include "engine/base/Log.h"

namespace Backend {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

// A peer that sends nothing for this long is disconnected, so idle or
// stalled connections never pile up.
constexpr auto kIoTimeout = std::chrono::seconds(30);
constexpr auto kHandshakeTimeout = std::chrono::seconds(10);
constexpr size_t kHeaderLimit = 16 * 1024;
constexpr auto kLingerTimeout = std::chrono::seconds(2);
// Most bytes dropped after a final answer: 512 full reads of the 16 KB scratch buffer.
constexpr size_t kLingerLimit = 8 * 1024 * 1024;

// One read-only copy serves all sessions of a server. With several threads its two functions can
// be called at the same time, so both must allow that.
struct Shared {
    std::string name;
    HttpHandler handler;
    HttpBodyLimit bodyLimit;
};

std::string JsonError(std::string_view message)
{
    // Only fixed texts come here, so no escaping is needed.
    return std::string("{\"status\":400,\"message\":\"") + std::string(message) + "\"}";
}

// Runs the handler on the connection's I/O thread, so a slow handler occupies one server thread
// for as long as it takes. An exception becomes a 500 here; if it escaped, it would leave the I/O
// loop and end that thread.
HttpResponse Answer(const Shared& shared, HttpRequest request)
{
    try {
        return shared.handler(request);
    } catch (const std::exception& e) {
        Engine::Log::Line(shared.name + ": handler failed on " + request.path + ": " + e.what());
    } catch (...) {
        Engine::Log::Line(shared.name + ": handler failed on " + request.path);
    }
    return HttpResponse{500, "application/json", "{\"status\":500,\"message\":\"Internal error\"}", {}};
}

// One connection, plain or TLS by the template parameter. It must be owned by a shared_ptr before
// Run(), because shared_from_this() throws otherwise.
template <bool Tls>
class Session : public std::enable_shared_from_this<Session<Tls>> {
public:
    using Stream = std::conditional_t<Tls, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

    Session(tcp::socket&& socket, std::shared_ptr<const Shared> shared_) requires(!Tls)
        : stream(std::move(socket)), shared(std::move(shared_))
    {}
    Session(tcp::socket&& socket, ssl::context& context, std::shared_ptr<const Shared> shared_) requires Tls
        : stream(std::move(socket), context),
          shared(std::move(shared_))
    {}

    void Run()
    {
        // Moves the first step onto the socket's strand, where the later handlers run too, so two
        // threads never work on one session together.
        net::dispatch(stream.get_executor(), beast::bind_front_handler(&Session::OnRun, this->shared_from_this()));
    }

private:
    // Timeouts belong to the TCP stream, below TLS if there is any. When one expires, the pending
    // operation fails with an error and the session ends.
    beast::tcp_stream& Lowest() { return beast::get_lowest_layer(stream); }

    void OnRun()
    {
        if constexpr (Tls) {
            Lowest().expires_after(kHandshakeTimeout);
            stream.async_handshake(ssl::stream_base::server,
                                   beast::bind_front_handler(&Session::OnHandshake, this->shared_from_this()));
        } else {
            ReadHeader();
        }
    }

    void OnHandshake(beast::error_code ec)
    {
        if (ec)
            return;
        ReadHeader();
    }

    void ReadHeader()
    {
        // A parser handles a single message, so each request gets a new one. `buffer` is kept,
        // since it may already hold the start of the next request.
        parser.emplace();
        parser->header_limit(kHeaderLimit);
        // The parser's own default (1 MB) would refuse a large upload before
        // its path is known; the per-path limit is set once the header is in.
        parser->body_limit(boost::none);
        Lowest().expires_after(kIoTimeout);
        http::async_read_header(stream, buffer, *parser,
                                beast::bind_front_handler(&Session::OnHeader, this->shared_from_this()));
    }

    void OnHeader(beast::error_code ec, size_t)
    {
        // The peer ended the connection between requests, which is the normal end of keep-alive.
        if (ec == http::error::end_of_stream)
            return Close();
        if (ec == http::error::body_limit)
            return Reply(HttpResponse{400, "application/json", JsonError("The request body is too large"), {}}, false);
        if (ec)
            return;
        const auto& header = parser->get();
        std::string_view target = header.target();
        // The limit is looked up without the query: for "/auth/login?x=1" find gives 11 and the
        // path is "/auth/login". Without a '?' find gives npos and substr keeps the whole target.
        const size_t limit = shared->bodyLimit(header.method_string(), target.substr(0, target.find('?')));
        // A declared length over the limit is refused before the body is read; one equal to the
        // limit passes. A chunked body declares no length, so the parser's limit stops it while
        // reading and OnRead sends the same refusal.
        if (parser->content_length() && *parser->content_length() > limit)
            return Reply(HttpResponse{400, "application/json", JsonError("The request body is too large"), {}}, false);
        parser->body_limit(limit);
        // This client holds its body back until told to go on, which happens only after the size
        // check. The completion handler keeps `interim` alive, because async_write merely refers
        // to it.
        if (beast::iequals(header[http::field::expect], "100-continue")) {
            auto interim =
                std::make_shared<http::response<http::empty_body>>(http::status::continue_, header.version());
            http::async_write(stream, *interim,
                              [self = this->shared_from_this(), interim](beast::error_code writeError, size_t) {
                                  if (!writeError)
                                      self->ReadBody();
                              });
            return;
        }
        ReadBody();
    }

    void ReadBody()
    {
        Lowest().expires_after(kIoTimeout);
        http::async_read(stream, buffer, *parser,
                         beast::bind_front_handler(&Session::OnRead, this->shared_from_this()));
    }

    void OnRead(beast::error_code ec, size_t)
    {
        if (ec == http::error::body_limit)
            return Reply(HttpResponse{400, "application/json", JsonError("The request body is too large"), {}}, false);
        if (ec)
            return;
        // `target` below is a view into this message, so the message must outlive the copies made
        // from it.
        auto message = parser->release();
        HttpRequest request;
        request.method = std::string(message.method_string());
        std::string_view target = message.target();
        const size_t question = target.find('?');
        request.path = std::string(target.substr(0, question));
        if (question != std::string_view::npos)
            request.query = std::string(target.substr(question + 1));
        request.contentType = std::string(message[http::field::content_type]);
        request.authorization = std::string(message[http::field::authorization]);
        beast::error_code unknown;
        // The peer may already be gone; the error code form then leaves peerAddress empty instead
        // of throwing.
        const auto peer = Lowest().socket().remote_endpoint(unknown);
        if (!unknown)
            request.peerAddress = peer.address().to_string();
        request.body = std::move(message.body());
        Reply(Answer(*shared, std::move(request)), message.keep_alive());
    }

    void Reply(HttpResponse answer, bool keepAlive)
    {
        auto response = std::make_shared<http::response<http::string_body>>();
        response->version(11);
        response->result(static_cast<unsigned>(answer.status));
        response->set(http::field::server, "zorel-backend");
        response->set(http::field::content_type, answer.contentType);
        response->set(http::field::cache_control, "no-store");
        response->set("X-Content-Type-Options", "nosniff");
        // set() replaces a field of the same name, so the handler can override the defaults above,
        // and of two headers with one name the last stays.
        for (const auto& [name, value] : answer.headers)
            response->set(name, value);
        response->body() = std::move(answer.body);
        response->keep_alive(keepAlive);
        // Derives Content-Length from the body, so it comes after the body is in place. Without it
        // a kept-alive client could not tell where the answer ends.
        response->prepare_payload();
        Lowest().expires_after(kIoTimeout);
        // The lambda owns `response` until the write is done. The next header is read only then,
        // so requests sent ahead are answered in order.
        http::async_write(stream, *response, [self = this->shared_from_this(), response](beast::error_code ec, size_t) {
            if (ec)
                return;
            if (!response->keep_alive())
                return self->Close();
            self->ReadHeader();
        });
    }

    void Close()
    {
        if constexpr (Tls) {
            Lowest().expires_after(kHandshakeTimeout);
            // Sends the TLS close notice and waits for the peer's, bounded by the timeout. The
            // result does not matter: the session ends either way.
            stream.async_shutdown([self = this->shared_from_this()](beast::error_code) {});
        } else {
            beast::error_code ignored;
            // Ends only the sending direction: the peer sees the end of the answer while its
            // remaining bytes can still be read.
            stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
            Linger();
        }
    }

    // After answering early (a body too large), the peer may still be
    // sending: closing now would reset the connection and lose the answer,
    // so the rest is read and dropped, within bounds, until the peer ends.
    void Linger()
    {
        // Checked before each read, so the total can pass the limit by less than one scratch
        // buffer.
        if (lingered >= kLingerLimit)
            return;
        Lowest().expires_after(kLingerTimeout);
        Lowest().async_read_some(net::buffer(scratch),
                                 [self = this->shared_from_this()](beast::error_code ec, size_t n) {
                                     self->lingered += n;
                                     if (!ec)
                                         self->Linger();
                                 });
    }

    Stream stream;
    std::shared_ptr<const Shared> shared;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::string_body>> parser;
    std::array<char, 16384> scratch{};
    size_t lingered = 0;
};

} // namespace

struct HttpServer::Impl {
    std::shared_ptr<const Shared> shared;
    // Last, so it goes first: the sessions its threads still run refer to
    // the members above.
    std::unique_ptr<Listener> listener;
};

HttpServer::HttpServer(std::unique_ptr<Impl> impl_) : impl(std::move(impl_)) {}

HttpServer::~HttpServer() { Stop(); }

// The listener is opened first, so a bad address, busy port or unreadable TLS file returns its
// error before any server object exists.
Engine::Result<std::unique_ptr<HttpServer>> HttpServer::Listen(const HttpServerOptions& options, HttpHandler handler,
                                                               HttpBodyLimit bodyLimit)
{
    auto listener = Listener::Open({options.name, options.address, options.port, options.tls, options.threads});
    if (!listener)
        return Engine::Result<std::unique_ptr<HttpServer>>::Failure(listener.Error());
    auto impl = std::make_unique<Impl>();
    impl->shared = std::make_shared<const Shared>(Shared{options.name, std::move(handler), std::move(bodyLimit)});
    impl->listener = std::move(listener.Value());
    return Engine::Result<std::unique_ptr<HttpServer>>::Success(
        std::unique_ptr<HttpServer>(new HttpServer(std::move(impl))));
}

uint16_t HttpServer::Port() const { return impl->listener->Port(); }

void HttpServer::Start()
{
    // Runs on a listener thread for each connection; the TLS context's presence picks the session
    // type. Capturing plain `this` works because the destructor joins those threads before the
    // members go.
    impl->listener->Start([this](tcp::socket socket) {
        if (auto* tls = impl->listener->Tls())
            std::make_shared<Session<true>>(std::move(socket), *tls, impl->shared)->Run();
        else
            std::make_shared<Session<false>>(std::move(socket), impl->shared)->Run();
    });
}

// Unfinished requests are not waited for: a handler already running completes, but its answer may
// never be sent.
void HttpServer::Stop()
{
    impl->listener->StopAccepting();
    impl->listener->Join();
}

} // namespace Backend
