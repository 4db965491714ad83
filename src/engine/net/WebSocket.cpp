/*
 * Runs a WebSocket client with one receive thread per object. Calls to connect, send and close are
 * posted to an io_context whose thread owns the current session; the atomic state is what both
 * sides share. A session goes through resolve, TCP connect, TLS when secure, and the WebSocket
 * handshake under one deadline, then keeps a read pending while queued texts are written one by
 * one. Failures before a session starts go through FailStart and later endings through EndWith;
 * both set Closed before they raise the notifications. Destruction silences the handlers, aborts
 * the session and joins the thread.
 */
#include "engine/net/WebSocket.h"

#include "engine/net/AsioDiagnostics.h"

#include <atomic>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/url/parse.hpp>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include "engine/base/Log.h"

// Sections: URL target; handler slots; the core (threads, state, notifications);
// one connection (Session); the public class.

namespace Engine {

namespace {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;
using ErrorCode = boost::system::error_code;
using State = WebSocket::State;
using Timeouts = WebSocket::Timeouts;

// Reported to the close handler when the link ended without a completed closing handshake, or was
// never opened.
constexpr uint16_t kAbnormalClosure = 1006;
constexpr uint16_t kNoStatusReceived = 1005;

// ---- URL target --------------------------------------------------------------

struct Target {
    bool secure = false;
    // Host name or address without IPv6 brackets: what is resolved, checked
    // against the certificate and sent as SNI.
    std::string host;
    // Decides whether StartTls sends a server name.
    bool hostIsAddress = false;
    std::string port;
    // Host header: brackets kept, port when the URL names one.
    std::string hostHeader;
    // Path and query exactly as the URL spells them.
    std::string resource;
};

// Fills a Target with its own copies, so nothing in it points into `url`. On failure it returns
// nothing and puts the reason in `error`.
std::optional<Target> ParseTarget(std::string_view url, std::string& error)
{
    auto parsed = boost::urls::parse_uri(url);
    if (!parsed) {
        error = "invalid WebSocket URL: " + parsed.error().message();
        return std::nullopt;
    }
    const boost::urls::url_view& view = *parsed;
    Target target;
    if (view.scheme_id() == boost::urls::scheme::wss) {
        target.secure = true;
    } else if (view.scheme_id() != boost::urls::scheme::ws) {
        error = "WebSocket URL must use ws:// or wss://";
        return std::nullopt;
    }
    if (!view.has_authority() || view.host_address().empty()) {
        error = "WebSocket URL has no host";
        return std::nullopt;
    }
    // port_number() also gives 0 for a port it cannot represent, such as 70000, so this refuses
    // more than a literal 0.
    if (view.has_port() && view.port_number() == 0) {
        error = "WebSocket URL has an invalid port";
        return std::nullopt;
    }
    target.host = view.host_address();
    target.hostIsAddress = view.host_type() != boost::urls::host_type::name;
    const bool namedPort = view.has_port();
    target.port = namedPort ? std::string(view.port()) : std::string(target.secure ? "443" : "80");
    target.hostHeader = std::string(view.encoded_host_and_port());
    if (!namedPort)
        target.hostHeader = std::string(view.encoded_host());
    target.resource = std::string(view.encoded_target());
    // The request line needs a path: an empty target becomes "/", and "?x=1" becomes "/?x=1".
    if (target.resource.empty() || target.resource[0] != '/')
        target.resource.insert(0, "/");
    return target;
}

// ---- Handler slots -----------------------------------------------------------

// One handler, replaceable from any thread while the receive thread may be
// calling it: callers take a shared copy and call it outside the lock.
template <class Handler>
class HandlerSlot {
public:
    // An empty handler clears the slot. After the swap `next` holds the old handler and is
    // destroyed after the lock is released, so a handler's destructor cannot run under the mutex.
    void Set(Handler handler)
    {
        std::shared_ptr<const Handler> next;
        if (handler)
            next = std::make_shared<const Handler>(std::move(handler));
        std::lock_guard lock(mutex);
        current.swap(next);
    }

    // The copy keeps the handler alive while it runs. A call that began before Set may therefore
    // still be running the old handler after Set returns.
    std::shared_ptr<const Handler> Get() const
    {
        std::lock_guard lock(mutex);
        return current;
    }

private:
    mutable std::mutex mutex;
    std::shared_ptr<const Handler> current;
};

// Outcome passed from the receive thread to the thread that waits in Connect; `error` stays empty
// on success.
struct ConnectResult {
    bool ok = false;
    std::string error;
};
using ConnectPromise = std::shared_ptr<std::promise<ConnectResult>>;

class Session;

// ---- Core --------------------------------------------------------------------

class Core {
public:
    Core(std::string url, std::vector<std::string> subprotocols);
    ~Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    bool Connect(std::string* error);
    bool ConnectAsync(std::string* error);
    void AllowConnect(bool allowed);
    void Close();
    bool Send(std::string text, std::string* error);

    template <class Handler, class... Args>
    void Raise(const HandlerSlot<Handler>& slot, std::string_view what, const Args&... args);
    void RaiseOpen() { Raise(onOpen, "open"); }
    void RaiseMessage(const std::string& text) { Raise(onMessage, "message", text); }
    void RaiseError(const std::string& message) { Raise(onError, "error", message); }
    void RaiseClose(uint16_t code, const std::string& reason) { Raise(onClose, "close", code, reason); }
    void SessionEnded(const Session* ended);

    const std::string url;
    const std::string protocols;
    // The hint of 1 matches the single thread that calls run(). Handlers therefore do not overlap,
    // and the session needs no locks.
    net::io_context io{1};
    // Changed from both sides: callers move it by compare-exchange in BeginConnect and Close,
    // while the receive thread stores the progress of the link.
    std::atomic<State> state{State::Closed};
    std::mutex timeoutsMutex;
    // Guarded by timeoutsMutex. BeginConnect copies it for each attempt, so a change takes effect
    // with the next connect.
    Timeouts timeouts;
    HandlerSlot<WebSocket::OpenHandler> onOpen;
    HandlerSlot<WebSocket::MessageHandler> onMessage;
    HandlerSlot<WebSocket::ErrorHandler> onError;
    HandlerSlot<WebSocket::CloseHandler> onClose;

private:
    // Moves Closed to Connecting and posts the session start; false with
    // the reason when that is refused. Caller holds controlMutex.
    bool BeginConnect(const ConnectPromise& done, std::string& refusal);
    void StartSession(const ConnectPromise& done, Timeouts limits);
    void FailStart(const ConnectPromise& done, const std::string& message);
    void Run();

    // Set in the constructor before the thread starts and only read afterwards, so it needs no
    // lock. When it is empty, targetError holds the reason that each connect attempt reports.
    std::optional<Target> target;
    std::string targetError;
    // Keeps io.run() from returning while no connection exists; the destructor releases it so that
    // the thread can end.
    net::executor_work_guard<net::io_context::executor_type> work{io.get_executor()};
    // Set by the destructor: Raise then calls no handler, and StartSession opens no connection.
    std::atomic<bool> silenced{false};
    // Orders the posts of Connect and Close with the state each one saw.
    std::mutex controlMutex;
    bool connectAllowed = true; // guarded by controlMutex
    // The live connection; touched on the receive thread only.
    std::shared_ptr<Session> session;
    std::thread ioThread;
};

std::shared_ptr<ssl::context> MakeTlsContext(std::string& error);

// ---- Session -----------------------------------------------------------------

// One connection attempt and, when it succeeds, the open link. Lives on the
// receive thread only; each pending operation holds it alive.
class Session {
public:
    virtual ~Session() = default;
    virtual void Start() = 0;
    virtual void Send(std::string text) = 0;
    virtual void Close() = 0;
    virtual void Abort() = 0;
};

// `Secure` picks the stream layers at compile time, and the TLS step is the one difference in the
// path. Each completion handler captures a shared pointer to the session, so it lives as long as
// an operation is pending.
template <bool Secure>
class SessionT final : public Session, public std::enable_shared_from_this<SessionT<Secure>> {
    using Layer = std::conditional_t<Secure, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

public:
    SessionT(Core& core, Target where, Timeouts timeouts, ConnectPromise promise,
             std::shared_ptr<ssl::context> context) requires Secure : owner(core),
                                                                      target(std::move(where)),
                                                                      limits(timeouts),
                                                                      done(std::move(promise)),
                                                                      tls(std::move(context)),
                                                                      resolver(core.io),
                                                                      ws(core.io, *tls),
                                                                      deadline(core.io)
    {}

    SessionT(Core& core, Target where, Timeouts timeouts, ConnectPromise promise) requires(!Secure)
        : owner(core), target(std::move(where)), limits(timeouts), done(std::move(promise)), resolver(core.io),
          ws(core.io), deadline(core.io)
    {}

    void Start() override
    {
        // This single deadline covers resolve, connect, TLS and the handshake together;
        // OnHandshake cancels it.
        ArmDeadline(limits.handshake);
        resolver.async_resolve(target.host, target.port,
                               [self = this->shared_from_this()](ErrorCode ec, tcp::resolver::results_type results) {
                                   self->OnResolve(ec, results);
                               });
    }

    void Send(std::string text) override
    {
        // The link may have changed since Core::Send checked the state, so a text that arrives too
        // late is dropped here without a notification.
        if (!opened || finished || closeRequested)
            return;
        // Beast allows one write at a time, so further texts wait. A deque keeps references to its
        // elements valid on push_back, which the buffer of a write in progress relies on.
        outbox.push_back(std::move(text));
        if (!writing)
            DoWrite();
    }

    void Close() override
    {
        if (finished || closeRequested)
            return;
        // Before the link is open there is no closing handshake to run, so the attempt is cut off
        // instead.
        if (!opened)
            return Abort();
        closeRequested = true;
        // Core::Close has already stored Closing if it saw Open. A close requested while still
        // connecting can arrive after the handshake, and then the state changes here.
        owner.state = State::Closing;
        // Armed before queued texts are flushed, so a stalled write counts against the close limit
        // too.
        ArmDeadline(limits.close);
        // While a write is running, OnWrite starts the close once the outbox is empty, so texts
        // accepted earlier go out before the close frame.
        if (!writing)
            StartClose();
    }

    // Ends nothing by itself. The cancelled operation completes with an error, and FailConnect or
    // Finish then finds `aborted` set and ends the session.
    void Abort() override
    {
        aborted = true;
        deadline.cancel();
        resolver.cancel();
        KillSocket();
    }

private:
    void OnResolve(ErrorCode ec, const tcp::resolver::results_type& results)
    {
        if (ec)
            return FailConnect("resolve", ec);
        // Tries the resolved endpoints in turn until one accepts the connection.
        beast::get_lowest_layer(ws).async_connect(
            results,
            [self = this->shared_from_this()](ErrorCode error, const tcp::endpoint&) { self->OnConnect(error); });
    }

    void OnConnect(ErrorCode ec)
    {
        if (ec)
            return FailConnect("connect", ec);
        if constexpr (Secure)
            StartTls();
        else
            StartHandshake();
    }

    void StartTls()
    {
        // SNI carries names only; an address is checked against the
        // certificate's IP entries instead.
        if (!target.hostIsAddress) {
            // The name must be set before the handshake, because it travels in the client's first
            // TLS message.
            SSL* handle = ws.next_layer().native_handle();
            if (SSL_ctrl(handle, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                         const_cast<char*>(target.host.c_str())) != 1) {
                return FailConnect("TLS server name",
                                   ErrorCode(static_cast<int>(::ERR_get_error()), net::error::get_ssl_category()));
            }
        }
        // verify_peer has the certificate chain checked, and the callback ties the certificate to
        // the host. Both are needed: a valid chain alone would accept a certificate issued for
        // another name.
        ErrorCode ec;
        ws.next_layer().set_verify_mode(ssl::verify_peer, ec);
        if (!ec)
            ws.next_layer().set_verify_callback(ssl::host_name_verification(target.host), ec);
        if (ec)
            return FailConnect("TLS setup", ec);
        ws.next_layer().async_handshake(ssl::stream_base::client, [self = this->shared_from_this()](ErrorCode error) {
            if (error)
                return self->FailConnect("TLS handshake", error);
            self->StartHandshake();
        });
    }

    void StartHandshake()
    {
        // The decorator is stored in the stream and runs when the request is built, so it holds
        // its own copy of the list. Without subprotocols the header is left out.
        std::string protocols = owner.protocols;
        ws.set_option(websocket::stream_base::decorator([protocols](websocket::request_type& request) {
            if (!protocols.empty())
                request.set(http::field::sec_websocket_protocol, protocols);
        }));
        // `response` is a member because Beast fills it during the operation and OnHandshake reads
        // the HTTP status from it.
        ws.async_handshake(response, target.hostHeader, target.resource,
                           [self = this->shared_from_this()](ErrorCode ec) { self->OnHandshake(ec); });
    }

    void OnHandshake(ErrorCode ec)
    {
        // The server answered with ordinary HTTP instead of switching protocols; the status goes
        // into the message, as in "handshake (HTTP 403)".
        if (ec == websocket::error::upgrade_declined)
            return FailConnect("handshake (HTTP " + std::to_string(response.result_int()) + ")", ec);
        if (ec)
            return FailConnect("handshake", ec);
        // The order matters. Open is stored before the handler runs, so a Send from inside it is
        // accepted. A waiting Connect is released only after the handler returns, and reading
        // starts last, so no message is raised before the open notification.
        deadline.cancel();
        opened = true;
        owner.state = State::Open;
        owner.RaiseOpen();
        Complete({true, {}});
        DoRead();
    }

    void DoRead()
    {
        // One read stays pending while the link is open. It also answers pings and notices the end
        // of the link, which is why Finish is reached from here.
        ws.async_read(buffer, [self = this->shared_from_this()](ErrorCode ec, std::size_t) { self->OnRead(ec); });
    }

    void OnRead(ErrorCode ec)
    {
        if (ec)
            return Finish(ec);
        // Engine.IO binary frames carry attachments nobody here uses.
        if (ws.got_text()) {
            // Each read appends to `buffer`, so the text is copied out and the buffer emptied
            // before the next one; otherwise messages would run together.
            std::string text = beast::buffers_to_string(buffer.data());
            buffer.consume(buffer.size());
            owner.RaiseMessage(text);
        } else {
            buffer.consume(buffer.size());
        }
        DoRead();
    }

    void DoWrite()
    {
        writing = true;
        ws.text(true);
        // The write refers to the front string without copying it, so OnWrite must not pop it
        // before completion.
        ws.async_write(net::buffer(outbox.front()),
                       [self = this->shared_from_this()](ErrorCode ec, std::size_t) { self->OnWrite(ec); });
    }

    void OnWrite(ErrorCode ec)
    {
        writing = false;
        if (ec) {
            // The read loop reports the end of the link.
            outbox.clear();
            // Kept so that Finish reports the write failure and not the read error that closing
            // the socket causes.
            writeError = ec;
            KillSocket();
            return;
        }
        outbox.pop_front();
        if (!outbox.empty())
            return DoWrite();
        if (closeRequested && !closeStarted)
            StartClose();
    }

    // Runs once the outbox is drained. Success needs no action here, because the pending read then
    // completes and Finish ends the session; on failure the socket is closed to make that read
    // return.
    void StartClose()
    {
        closeStarted = true;
        ws.async_close(websocket::close_code::normal, [self = this->shared_from_this()](ErrorCode ec) {
            if (ec && !self->finished)
                self->KillSocket();
        });
    }

    void ArmDeadline(std::chrono::milliseconds limit)
    {
        // Setting a new expiry cancels the earlier wait, whose handler then sees an error and
        // returns. The check of `finished` covers a wait that had already expired when the session
        // ended.
        deadline.expires_after(limit);
        deadline.async_wait([self = this->shared_from_this()](ErrorCode ec) {
            if (ec || self->finished)
                return;
            // Set before the operations are cut off, so that the handler they complete with
            // reports a timeout and not a cancellation.
            self->timedOut = true;
            self->resolver.cancel();
            self->KillSocket();
        });
    }

    // Closing makes pending socket operations complete with an error, which drives the session to
    // its end. Errors are ignored because the socket may not be connected or may already be
    // closed.
    void KillSocket()
    {
        ErrorCode ignored;
        auto& socket = beast::get_lowest_layer(ws).socket();
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
    }

    void FailConnect(const std::string& step, ErrorCode ec)
    {
        if (finished)
            return;
        std::string message = "WebSocket " + step + " failed: " + ec.message();
        // After a timeout or abort `ec` only tells of the cancellation, so the flags decide the
        // text, with the timeout first.
        if (timedOut)
            message = "WebSocket " + step + " timed out";
        else if (aborted)
            message = "WebSocket connect aborted";
        // Complete comes after EndWith, so when Connect returns false the state has been set to
        // Closed and the error and close handlers have run.
        EndWith(message, kAbnormalClosure, {});
        Complete({false, message});
    }

    void Finish(ErrorCode ec)
    {
        if (finished)
            return;
        // Our own closing handshake ends the pending read with "aborted" once
        // the peer's close frame is in.
        const bool closedByUs =
            closeRequested && !timedOut && !aborted && !writeError && ec == net::error::operation_aborted;
        if (ec == websocket::error::closed || closedByUs) {
            const auto& reason = ws.reason();
            // A peer may close without a status code; 1005 is reported for that.
            const uint16_t code = reason.code == websocket::close_code::none ? kNoStatusReceived : reason.code;
            return EndWith({}, code, std::string(reason.reason.c_str(), reason.reason.size()));
        }
        // Stays empty after an abort, or when the link drops during our own close without a
        // timeout or write error. EndWith then raises the close notification but no error.
        std::string message;
        if (timedOut)
            message = "WebSocket closing handshake timed out";
        else if (writeError)
            message = "WebSocket write failed: " + writeError.message();
        else if (!aborted && !closeRequested)
            message = "WebSocket read failed: " + ec.message();
        EndWith(message, kAbnormalClosure, {});
    }

    // Ends the session: Closed first, so a reconnect decided in the close
    // handler sees the true state; then the error (when any) and the close.
    void EndWith(const std::string& error, uint16_t code, const std::string& reason)
    {
        finished = true;
        deadline.cancel();
        outbox.clear();
        // From here a new connect is accepted, even from the handlers below. Its StartSession is
        // posted to this same thread, so it runs only after the old session has been released.
        owner.state = State::Closed;
        if (!error.empty())
            owner.RaiseError(error);
        owner.RaiseClose(code, reason);
        // Drops the Core's reference. The completion handler that led here still holds one, so
        // FailConnect can go on to call Complete.
        owner.SessionEnded(this);
    }

    // A promise takes one value and a second set_value would throw, so it is released after the
    // first.
    void Complete(ConnectResult result)
    {
        if (!done)
            return;
        done->set_value(std::move(result));
        done.reset();
    }

    // Stays valid while handlers run, because ~Core joins the receive thread before its members
    // are destroyed.
    Core& owner;
    Target target;
    Timeouts limits;
    ConnectPromise done;
    // Declared before `ws`, which is built on this context: members are constructed in this order
    // and destroyed in reverse.
    std::shared_ptr<ssl::context> tls;
    tcp::resolver resolver;
    websocket::stream<Layer> ws;
    net::steady_timer deadline;
    websocket::response_type response;
    beast::flat_buffer buffer;
    std::deque<std::string> outbox;
    ErrorCode writeError;
    bool opened = false;
    bool writing = false;
    // closeRequested refuses further texts while queued ones still go out; closeStarted marks that
    // the closing handshake itself has begun.
    bool closeRequested = false;
    bool closeStarted = false;
    bool finished = false;
    bool aborted = false;
    bool timedOut = false;
};

// ---- Core implementation -----------------------------------------------------

std::string JoinProtocols(const std::vector<std::string>& subprotocols)
{
    // Builds the comma-separated header value: "a" and "b" give "a, b".
    std::string joined;
    for (const auto& protocol : subprotocols) {
        if (!joined.empty())
            joined += ", ";
        joined += protocol;
    }
    return joined;
}

Core::Core(std::string address, std::vector<std::string> subprotocols)
    : url(std::move(address)), protocols(JoinProtocols(subprotocols))
{
    target = ParseTarget(url, targetError);
    ioThread = std::thread([this] { Run(); });
}

Core::~Core()
{
    // Set before the abort is posted, so that the ending it causes reaches no handler.
    silenced = true;
    // Posted because the session belongs to the receive thread. Without the abort an open link's
    // pending read would keep run() busy and the join would wait on it.
    net::post(io, [this] {
        if (session)
            session->Abort();
    });
    // With the guard gone, run() returns once the remaining work is done. The object must not be
    // destroyed from one of its own handlers, since a thread cannot join itself.
    work.reset();
    if (ioThread.joinable())
        ioThread.join();
}

void Core::Run()
{
    // Handlers catch their own exceptions; this is the last line so that
    // nothing can end the thread by terminate.
    for (;;) {
        // An exception leaves run() but does not stop the io_context, so the loop can enter it
        // again without a restart. A normal return means that no work is left.
        try {
            io.run();
            return;
        } catch (const std::exception& e) {
            Log::Line(std::string("WebSocket receive thread exception: ") + e.what());
        } catch (...) {
            Log::Line("WebSocket receive thread exception: unknown");
        }
    }
}

bool Core::Connect(std::string* error)
{
    auto fail = [error](std::string text) {
        if (error)
            *error = std::move(text);
        return false;
    };
    // The receive thread is the one that fulfils the promise, so waiting on it here would block
    // forever.
    if (std::this_thread::get_id() == ioThread.get_id())
        return fail("WebSocket Connect called on its receive thread");

    auto done = std::make_shared<std::promise<ConnectResult>>();
    auto future = done->get_future();
    {
        // The lock covers only the start and is released before the wait, so Close and
        // AllowConnect can cut off a connect in progress.
        std::lock_guard lock(controlMutex);
        std::string refusal;
        if (!BeginConnect(done, refusal))
            return fail(std::move(refusal));
    }
    try {
        ConnectResult result = future.get();
        if (!result.ok)
            return fail(std::move(result.error));
        return true;
    } catch (const std::exception& e) {
        return fail(std::string("WebSocket connect abandoned: ") + e.what());
    }
}

bool Core::ConnectAsync(std::string* error)
{
    // Nobody waits for the result: the notifications report it.
    auto done = std::make_shared<std::promise<ConnectResult>>();
    std::lock_guard lock(controlMutex);
    std::string refusal;
    if (BeginConnect(done, refusal))
        return true;
    if (error)
        *error = std::move(refusal);
    return false;
}

bool Core::BeginConnect(const ConnectPromise& done, std::string& refusal)
{
    // A refusal comes back as text only. Failures after the post below are also raised through the
    // error and close handlers.
    if (!connectAllowed) {
        refusal = "WebSocket connecting is not allowed now";
        return false;
    }
    // One atomic step, because the receive thread changes the state without taking controlMutex.
    // Of several callers only one gets past it.
    State expected = State::Closed;
    if (!state.compare_exchange_strong(expected, State::Connecting)) {
        refusal = "WebSocket is already connecting or open";
        return false;
    }
    Timeouts limits;
    {
        std::lock_guard timeoutsLock(timeoutsMutex);
        limits = timeouts;
    }
    net::post(io, [this, done, limits] { StartSession(done, limits); });
    return true;
}

void Core::AllowConnect(bool allowed)
{
    std::lock_guard lock(controlMutex);
    connectAllowed = allowed;
    // A link already seen as open or closing is left alone; barring connects ends just an attempt
    // in progress.
    if (allowed || state.load() != State::Connecting)
        return;
    // Posted after the session start that Connecting implies, so the
    // session exists when this runs; before the handshake ends Close aborts.
    net::post(io, [this] {
        if (session)
            session->Close();
    });
}

void Core::StartSession(const ConnectPromise& done, Timeouts limits)
{
    if (silenced)
        return FailStart(done, "WebSocket is shutting down");
    if (!target)
        return FailStart(done, targetError);
    // An exception from the setup would otherwise leave the state at Connecting and a waiting
    // Connect without its result.
    try {
        if (target->secure) {
            std::string error;
            auto tls = MakeTlsContext(error);
            if (!tls)
                return FailStart(done, error);
            session = std::make_shared<SessionT<true>>(*this, *target, limits, done, std::move(tls));
        } else {
            session = std::make_shared<SessionT<false>>(*this, *target, limits, done);
        }
    } catch (const std::exception& e) {
        return FailStart(done, std::string("WebSocket setup failed: ") + e.what());
    }
    session->Start();
}

// Ends an attempt that has no session, in the same order as EndWith: Closed, error, close, and
// then the result for a waiting Connect.
void Core::FailStart(const ConnectPromise& done, const std::string& message)
{
    state = State::Closed;
    RaiseError(message);
    RaiseClose(kAbnormalClosure, {});
    done->set_value({false, message});
}

void Core::SessionEnded(const Session* ended)
{
    // The comparison lets a session release only itself, not another one stored since.
    if (session.get() == ended)
        session.reset();
}

void Core::Close()
{
    // If Connecting is seen under this lock, BeginConnect has already posted StartSession, so the
    // close posted below runs after it.
    std::lock_guard lock(controlMutex);
    State seen = state.load();
    if (seen == State::Closed || seen == State::Closing)
        return;
    // From Open only the receive thread can move the state on (to Closed),
    // and then there is nothing left to close.
    if (seen == State::Open && !state.compare_exchange_strong(seen, State::Closing))
        return;
    net::post(io, [this] {
        if (session)
            session->Close();
    });
}

bool Core::Send(std::string text, std::string* error)
{
    // An early check for the caller. A true result means that the text was posted, not that it was
    // sent; the session decides again on its own thread.
    if (state.load() != State::Open) {
        if (error)
            *error = "WebSocket is not open";
        return false;
    }
    net::post(io, [this, text = std::move(text)]() mutable {
        if (session)
            session->Send(std::move(text));
    });
    return true;
}

// Calls the handler on the receive thread without holding the slot's lock, so a handler may
// replace itself. Exceptions stop here: one that escaped from a message handler would leave OnRead
// before it starts the next read.
template <class Handler, class... Args>
void Core::Raise(const HandlerSlot<Handler>& slot, std::string_view what, const Args&... args)
{
    if (silenced)
        return;
    auto handler = slot.Get();
    if (!handler)
        return;
    try {
        (*handler)(args...);
    } catch (const std::exception& e) {
        Log::Line("WebSocket " + std::string(what) + " handler exception: " + e.what());
    } catch (...) {
        Log::Line("WebSocket " + std::string(what) + " handler exception: unknown");
    }
}

// One path for the whole process, shared by all WebSocket objects and guarded by the mutex.
struct ExtraCa {
    std::mutex mutex;
    std::string path;
};

ExtraCa& TheExtraCa()
{
    // Constructed on first use, which C++ makes thread-safe, so it does not depend on the
    // initialization order of other globals.
    static ExtraCa extraCa;
    return extraCa;
}

// Called for each secure connection, so a changed CA path applies from the next connect. Returns
// null with the reason in `error`.
std::shared_ptr<ssl::context> MakeTlsContext(std::string& error)
{
    auto context = std::make_shared<ssl::context>(ssl::context::tls_client);
    ErrorCode ec;
    // Leaves TLS 1.2 and newer.
    context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                             ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1,
                         ec);
    if (!ec)
        context->set_default_verify_paths(ec);
    if (ec) {
        error = "WebSocket TLS setup failed: " + ec.message();
        return nullptr;
    }
    // The extra file adds to the system's default authorities and does not replace them. If it is
    // set but cannot be loaded, the connect fails instead of going on without it.
    const std::string caFile = WebSocket::ExtraCaFile();
    if (!caFile.empty()) {
        context->load_verify_file(caFile, ec);
        if (ec) {
            error = "WebSocket cannot load CA file " + caFile + ": " + ec.message();
            return nullptr;
        }
    }
    return context;
}

} // namespace

// ---- WebSocket ---------------------------------------------------------------

struct WebSocket::Impl final : Core {
    using Core::Core;
};

WebSocket::WebSocket(std::string url, std::vector<std::string> subprotocols)
    : impl(std::make_unique<Impl>(std::move(url), std::move(subprotocols)))
{}

// Defined here because unique_ptr needs the complete Impl type to delete it.
WebSocket::~WebSocket() = default;

void WebSocket::SetOnOpen(OpenHandler handler) { impl->onOpen.Set(std::move(handler)); }

void WebSocket::SetOnMessage(MessageHandler handler) { impl->onMessage.Set(std::move(handler)); }

void WebSocket::SetOnError(ErrorHandler handler) { impl->onError.Set(std::move(handler)); }

void WebSocket::SetOnClose(CloseHandler handler) { impl->onClose.Set(std::move(handler)); }

bool WebSocket::Connect(std::string* error) { return impl->Connect(error); }

bool WebSocket::ConnectAsync(std::string* error) { return impl->ConnectAsync(error); }

void WebSocket::AllowConnect(bool allowed) { impl->AllowConnect(allowed); }

void WebSocket::Close() { impl->Close(); }

bool WebSocket::Send(std::string text, std::string* error) { return impl->Send(std::move(text), error); }

WebSocket::State WebSocket::ReadyState() const { return impl->state.load(); }

const std::string& WebSocket::Url() const { return impl->url; }

void WebSocket::SetTimeouts(Timeouts timeouts)
{
    std::lock_guard lock(impl->timeoutsMutex);
    impl->timeouts = timeouts;
}

void WebSocket::SetExtraCaFile(std::string path)
{
    auto& extraCa = TheExtraCa();
    std::lock_guard lock(extraCa.mutex);
    extraCa.path = std::move(path);
}

std::string WebSocket::ExtraCaFile()
{
    auto& extraCa = TheExtraCa();
    std::lock_guard lock(extraCa.mutex);
    // Returns a copy made under the lock, so a later SetExtraCaFile cannot change it under the
    // caller.
    return extraCa.path;
}

} // namespace Engine
