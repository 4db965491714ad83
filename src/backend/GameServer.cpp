/*
 * Accepts connections over TCP or TLS, upgrades them to websockets and carries text frames between
 * them and a GameInput. The listener passes each socket to Impl::Accept, which numbers it, records
 * it and runs a Session: TLS handshake if needed, HTTP upgrade, admission by the game, then a read
 * loop and a write queue. The session map holds weak pointers; pending operations keep a session
 * alive. GameServer's methods look sessions up under the mutex and post the work to the session's
 * executor, since its own state has no lock. A session ends in Finish, which tells the game and
 * clears the map entry.
 */
#include "backend/GameServer.h"

#include "engine/net/AsioDiagnostics.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/json/object.hpp>

#include "backend/Listener.h"
#include "backend/Random.h"
#include "backend/SocketCredentials.h"
#include "backend/Validation.h"
#include "engine/base/Log.h"
#include "engine/json/Json.h"

namespace Backend {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

// A peer that opens a TCP connection must finish its upgrade request in
// this time, so half-open connections never pile up.
constexpr auto kUpgradeTimeout = std::chrono::seconds(10);
constexpr size_t kUpgradeHeaderLimit = 8 * 1024;
// How long Stop() lets connections report their end before giving up.
constexpr auto kStopGrace = std::chrono::seconds(2);
// A client that keeps sending garbage is not worth a log line per frame.
constexpr int kMalformedLimit = 100;

// What the server holds of a connection, whichever stream it runs on.
class Link {
public:
    virtual ~Link() = default;
    virtual void Send(Frame frame) = 0;
    // Closes after the frames queued so far.
    virtual void Close() = 0;
    // Ends the connection at once, without a closing handshake (shutdown).
    virtual void Abort() = 0;
};

} // namespace

// State shared by the server and its sessions. The mutex guards the session map and pairs with the
// drained condition; the atomics are used without it.
struct GameServer::Impl {
    GameServerOptions options;
    GameInput* input = nullptr;

    mutable std::mutex mutex;
    std::condition_variable drained;
    // Holds every connection from Accept until Finish, including those still in their handshake.
    // The pointers are weak, so an entry does not keep a session alive, and lock() may give null.
    std::unordered_map<uint64_t, std::weak_ptr<Link>> sessions;
    // Ids only count up from 1, so a late Send to a closed connection finds nothing instead of
    // reaching a newer one.
    std::atomic<uint64_t> nextId{1};
    // Counts only connections whose websocket upgrade succeeded, so it can be lower than the size
    // of the map.
    std::atomic<size_t> open{0};

    std::atomic<bool> started{false};
    std::atomic<bool> stopped{false};

    // Declared last so it is destroyed first: handlers its I/O context still
    // holds keep sessions that refer to the members above.
    std::unique_ptr<Listener> listener;
    // One strand on the listener's I/O context for every batch of bet
    // replies; declared after the listener so it goes before it.
    std::optional<net::strand<net::io_context::executor_type>> handover;

    void Accept(tcp::socket socket);
    template <typename S>
    void Open(std::shared_ptr<S> session, uint64_t id);
    std::shared_ptr<Link> Find(uint64_t id) const;
    std::chrono::steady_clock::time_point Now() const
    {
        // A clock given in the options replaces the steady clock for the arrival times put on
        // events.
        return options.clock ? options.clock() : std::chrono::steady_clock::now();
    }
    void Forget(uint64_t id);
};

namespace {

// One connection, over plain TCP or (Tls) over TLS.
template <bool Tls>
class Session final : public Link, public std::enable_shared_from_this<Session<Tls>> {
public:
    using Stream = std::conditional_t<Tls, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

    Session(tcp::socket&& socket, GameServer::Impl& server_, uint64_t id_) requires(!Tls)
        : ws(std::move(socket)), silence(ws.get_executor()), server(server_), id(id_)
    {}
    Session(tcp::socket&& socket, ssl::context& context, GameServer::Impl& server_, uint64_t id_) requires Tls
        : ws(std::move(socket), context),
          silence(ws.get_executor()),
          server(server_),
          id(id_)
    {}

    // Starts the work on the stream's executor rather than on the caller's thread. The bound
    // shared pointer keeps the session alive until the handler has run.
    void Run() { net::dispatch(ws.get_executor(), beast::bind_front_handler(&Session::OnRun, Self())); }

    void Send(Frame frame) override
    {
        // May be called from any thread: the queue and the flags are touched only in the posted
        // handler. The frame is dropped there if the connection is not yet accepted or already
        // closing.
        net::post(ws.get_executor(),
                  [self = Self(), frame = std::move(frame)]() mutable { self->Enqueue(std::move(frame)); });
    }

    void Close() override
    {
        net::post(ws.get_executor(), [self = Self()] { self->BeginClose(); });
    }

    void Abort() override
    {
        net::post(ws.get_executor(), [self = Self()] {
            beast::error_code ignored;
            // Closing the socket makes pending reads and writes complete with an error. Their
            // handlers call Finish again, which does nothing the second time.
            beast::get_lowest_layer(self->ws).socket().close(ignored);
            self->silence.cancel();
            self->Finish();
        });
    }

private:
    std::shared_ptr<Session> Self() { return this->shared_from_this(); }

    void OnRun()
    {
        if constexpr (Tls) {
            // A peer that never finishes its TLS handshake is dropped as one
            // that never finishes its upgrade.
            beast::get_lowest_layer(ws).expires_after(kUpgradeTimeout);
            ws.next_layer().async_handshake(ssl::stream_base::server, [self = Self()](beast::error_code ec) {
                if (ec)
                    return self->Finish();
                self->ReadUpgrade();
            });
        } else {
            ReadUpgrade();
        }
    }

    void ReadUpgrade()
    {
        parser.emplace();
        // A header over the limit, or a request with a body, makes the read fail, and OnUpgrade
        // then ends the connection without an answer.
        parser->header_limit(kUpgradeHeaderLimit);
        parser->body_limit(0);
        beast::get_lowest_layer(ws).expires_after(kUpgradeTimeout);
        http::async_read(ws.next_layer(), buffer, *parser, beast::bind_front_handler(&Session::OnUpgrade, Self()));
    }

    void OnUpgrade(beast::error_code ec, size_t)
    {
        if (ec)
            return Finish();
        const auto& request = parser->get();
        std::string problem;
        if (!websocket::is_upgrade(request))
            return Refuse(http::status::bad_request, 3, "Bad request");
        if (!SocketProtocol::IsGameTarget(request.target(), &problem)) {
            Engine::Log::Line("game: refused a connection to " + Validation::Printable(request.target(), 200) + ": " +
                              problem);
            // The code is picked by comparing the problem text, so rewording that text in
            // SocketProtocol would turn a 5 into a 0.
            return Refuse(http::status::bad_request, problem == "unsupported protocol version" ? 5 : 0, problem);
        }
        // On a refusal, Admitted has already started the answer, so nothing more may be done with
        // the stream here.
        if (!Admitted(request.target()))
            return;
        // The TCP stream's deadline must be off before the websocket takes over, or the ten
        // seconds set for the upgrade would also cut an established connection.
        beast::get_lowest_layer(ws).expires_never();
        websocket::stream_base::timeout timeouts{};
        // This limit covers the closing handshake too, so a peer that never answers a close does
        // not hold the session for good.
        timeouts.handshake_timeout = std::chrono::seconds(10);
        // The websocket's own idle check and pings stay off because the silence timer watches for
        // the pings of the game protocol instead.
        timeouts.idle_timeout = websocket::stream_base::none();
        timeouts.keep_alive_pings = false;
        ws.set_option(timeouts);
        // A larger message fails the read with message_too_big, which OnRead logs before it ends
        // the connection.
        ws.read_message_max(server.options.maxMessageBytes);
        ws.auto_fragment(false);
        ws.async_accept(request, beast::bind_front_handler(&Session::OnAccept, Self()));
    }

    // Asks the game to let the connection in with its URL's credential;
    // refuses it (403, Engine.IO's "Forbidden") when the game says no.
    bool Admitted(std::string_view target)
    {
        std::string refusal;
        try {
            refusal = server.input->Admit(id, SocketProtocol::QueryValue(target, SocketCredentials::kQueryParameter));
        } catch (const std::exception& e) {
            // An exception from the game counts as a refusal, with its text as the reason.
            refusal = std::string("the connection could not be admitted: ") + e.what();
        }
        if (refusal.empty()) {
            // From here on Finish owes the game an OnClosed, even if the websocket handshake fails
            // later. A refused connection gets none.
            admitted = true;
            return true;
        }
        Engine::Log::Line("game: refused connection " + std::to_string(id) + ": " + refusal);
        Refuse(http::status::forbidden, 4, "Forbidden: " + refusal);
        return false;
    }

    // Answers an HTTP request that is not a game upgrade, as Engine.IO
    // servers do ({"code":N,"message":M}), then closes.
    void Refuse(http::status status, int code, const std::string& message)
    {
        // The asynchronous write only refers to the response, so the handler holds a shared
        // pointer to it until the write is over.
        auto response = std::make_shared<http::response<http::string_body>>(status, 11);
        response->set(http::field::content_type, "application/json");
        boost::json::object body;
        body["code"] = code;
        body["message"] = message;
        response->body() = Engine::Json::Serialize(body);
        response->keep_alive(false);
        response->prepare_payload();
        http::async_write(ws.next_layer(), *response, [self = Self(), response](beast::error_code, size_t) {
            beast::error_code ignored;
            beast::get_lowest_layer(self->ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
            self->Finish();
        });
    }

    void OnAccept(beast::error_code ec)
    {
        if (ec)
            return Finish();
        // Must be set before the first Enqueue, which drops frames while it is false. Finish also
        // uses it to decide whether to lower the open count.
        accepted = true;
        server.open.fetch_add(1);
        ws.text(true);
        const auto& options = server.options;
        // The open frame has to be queued before the connect frame. It tells the client the ping
        // interval and timeout that ArmSilenceTimer counts with.
        Enqueue(MakeFrame(SocketProtocol::OpenFrame(Random::Hex(10), options.pingIntervalMs, options.pingTimeoutMs)));
        Enqueue(MakeFrame(SocketProtocol::ConnectFrame()));
        ArmSilenceTimer();
        ReadNext();
    }

    void ReadNext() { ws.async_read(buffer, beast::bind_front_handler(&Session::OnRead, Self())); }

    void OnRead(beast::error_code ec, size_t)
    {
        if (ec) {
            if (ec == websocket::error::message_too_big)
                Engine::Log::Line("game: connection " + std::to_string(id) + " sent a frame larger than allowed");
            return Finish();
        }
        if (!ws.got_text()) {
            // The buffer must be emptied after each message, or the next read would append to the
            // old one.
            buffer.consume(buffer.size());
            Malformed("binary frame");
        } else {
            // Taken before the text is parsed and handled, so an event's arrival time does not
            // include that work.
            const auto arrived = server.Now();
            std::string text = beast::buffers_to_string(buffer.data());
            buffer.consume(buffer.size());
            Handle(text, arrived);
        }
        // Reading goes on while a close is under way, because it is the failing read that reports
        // the end and leads to Finish.
        if (!finished)
            ReadNext();
    }

    void Handle(const std::string& text, std::chrono::steady_clock::time_point arrived)
    {
        FrameAction action = SocketProtocol::Receive(text);
        action.event.arrived = arrived;
        switch (action.kind) {
        case FrameKind::Ignore: return;
        case FrameKind::Reply: return Enqueue(MakeFrame(std::move(action.reply)));
        // Only a ping restarts the silence timer. A client that sends events but no pings is still
        // closed when the time runs out.
        case FrameKind::Ping: Enqueue(MakeFrame(std::move(action.reply))); return ArmSilenceTimer();
        case FrameKind::Close: return BeginClose();
        case FrameKind::Malformed: return Malformed(action.problem);
        case FrameKind::Event: return Deliver(action.event);
        }
    }

    void Deliver(const SocketEvent& event)
    {
        // An exception thrown by a handler is logged and stops here, so one bad event does not end
        // the connection or leave the I/O thread.
        try {
            server.input->OnEvent(id, event);
        } catch (const std::exception& e) {
            Engine::Log::Line("game: handler of \"" + event.name + "\" failed: " + e.what());
        } catch (...) {
            Engine::Log::Line("game: handler of \"" + event.name + "\" failed");
        }
    }

    void Malformed(const std::string& problem)
    {
        // The first 100 bad packets are logged. The hundredth also starts the close, and those
        // that still arrive after it are passed over silently.
        if (++malformed > kMalformedLimit)
            return;
        Engine::Log::Line("game: connection " + std::to_string(id) + ": " + problem);
        if (malformed == kMalformedLimit) {
            Engine::Log::Line("game: connection " + std::to_string(id) + " sent too many malformed packets; closing");
            BeginClose();
        }
    }

    void ArmSilenceTimer()
    {
        const auto& options = server.options;
        // Setting a new expiry cancels the wait before it, whose handler then returns on its
        // error. With an interval of 25000 and a timeout of 20000, the client has 45 seconds to
        // send its next ping.
        silence.expires_after(std::chrono::milliseconds(options.pingIntervalMs + options.pingTimeoutMs));
        silence.async_wait(beast::bind_front_handler(&Session::OnSilence, Self()));
    }

    void OnSilence(beast::error_code ec)
    {
        if (ec || finished)
            return;
        Engine::Log::Line("game: connection " + std::to_string(id) + " sent no ping in time; closing");
        BeginClose();
    }

    void Enqueue(Frame frame)
    {
        // Once closing is set no new frame gets in, while those already queued are still written.
        if (!accepted || closing || finished)
            return;
        // The new frame counts towards the limit: with a limit of 1000 and 950 bytes waiting, 50
        // more fit and 51 cut the connection. The frame being written counts until OnWrite removes
        // it.
        if (queuedBytes + frame->size() > server.options.maxQueuedBytes) {
            // A client that does not read would never take a closing
            // handshake either: the connection is cut.
            Engine::Log::Line("game: connection " + std::to_string(id) + " does not read its frames; dropping it");
            return Abort();
        }
        queuedBytes += frame->size();
        queue.push_back(std::move(frame));
        // A websocket stream takes one write at a time. While one is running, OnWrite goes on with
        // the queue by itself.
        if (!writing)
            WriteNext();
    }

    void WriteNext()
    {
        if (queue.empty()) {
            writing = false;
            // A close asked for during a write is carried out here, once the last frame is gone.
            if (closing)
                CloseNow();
            return;
        }
        writing = true;
        // The buffer points into the frame at the head of the queue, so that frame must stay there
        // until OnWrite.
        ws.async_write(net::buffer(*queue.front()), beast::bind_front_handler(&Session::OnWrite, Self()));
    }

    void OnWrite(beast::error_code ec, size_t)
    {
        // The frame's size is taken off before the error check, so the byte count matches the
        // queue after a failed write too.
        queuedBytes -= queue.front()->size();
        queue.pop_front();
        if (ec) {
            writing = false;
            return Finish();
        }
        WriteNext();
    }

    // Closes after the frames queued so far.
    void BeginClose()
    {
        if (closing || finished)
            return;
        closing = true;
        silence.cancel();
        // Before the upgrade there is no websocket to say goodbye on, so the socket is simply
        // closed.
        if (!accepted)
            return Abort();
        // If a write is running, WriteNext closes once the queue is empty.
        if (!writing)
            CloseNow();
    }

    void CloseNow()
    {
        if (closeSent || finished)
            return;
        closeSent = true;
        ws.async_close(websocket::close_code::normal, [self = Self()](beast::error_code) {
            // The pending read ends with the close; it reports the end.
        });
    }

    void Finish()
    {
        // Several handlers can report the same end, for example a failed read and a failed write.
        // The flag makes the count, OnClosed and Forget happen once.
        if (finished)
            return;
        finished = true;
        silence.cancel();
        if (accepted)
            server.open.fetch_sub(1);
        if (admitted) {
            try {
                server.input->OnClosed(id);
            } catch (...) {
                Engine::Log::Line("game: close handler failed");
            }
        }
        // Comes after OnClosed, so when Stop sees an empty map the game has been told of each
        // admitted connection's end.
        server.Forget(id);
    }

    // Declared before the silence timer, whose constructor takes its executor from this stream.
    websocket::stream<Stream> ws;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::empty_body>> parser;
    net::steady_timer silence;
    std::deque<Frame> queue;
    GameServer::Impl& server;
    const uint64_t id;
    size_t queuedBytes = 0;
    int malformed = 0;
    bool admitted = false;
    bool accepted = false;
    bool writing = false;
    bool closing = false;
    bool closeSent = false;
    bool finished = false;
};

} // namespace

void GameServer::Impl::Accept(tcp::socket socket)
{
    const uint64_t id = nextId.fetch_add(1);
    // The listener has a TLS context only when it serves TLS; that alone decides the kind of
    // session.
    if (auto* tls = listener->Tls())
        Open(std::make_shared<Session<true>>(std::move(socket), *tls, *this, id), id);
    else
        Open(std::make_shared<Session<false>>(std::move(socket), *this, id), id);
}

template <typename S>
void GameServer::Impl::Open(std::shared_ptr<S> session, uint64_t id)
{
    {
        // The entry must exist before Run. A session that ended before it was entered would find
        // nothing to forget, and its entry would then stay for good.
        std::lock_guard lock(mutex);
        sessions.emplace(id, session);
    }
    session->Run();
}

std::shared_ptr<Link> GameServer::Impl::Find(uint64_t id) const
{
    std::lock_guard lock(mutex);
    auto it = sessions.find(id);
    return it == sessions.end() ? nullptr : it->second.lock();
}

void GameServer::Impl::Forget(uint64_t id)
{
    std::lock_guard lock(mutex);
    sessions.erase(id);
    // Wakes Stop, which waits for the last connection to leave the map.
    if (sessions.empty())
        drained.notify_all();
}

GameServer::GameServer(std::unique_ptr<Impl> impl_) : impl(std::move(impl_)) {}

GameServer::~GameServer() { Stop(); }

// Opens the listener but accepts nothing until Start. A listener that cannot be opened gives a
// Failure with its error.
Engine::Result<std::unique_ptr<GameServer>> GameServer::Listen(const GameServerOptions& options, GameInput& input)
{
    auto listener = Listener::Open({"game", options.address, options.port, options.tls, options.threads});
    if (!listener)
        return Engine::Result<std::unique_ptr<GameServer>>::Failure(listener.Error());
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    // Only the address is kept, so the input must outlive the server: sessions call it right up to
    // Stop.
    impl->input = &input;
    impl->listener = std::move(listener.Value());
    impl->handover.emplace(net::make_strand(impl->listener->Context()));
    return Engine::Result<std::unique_ptr<GameServer>>::Success(
        std::unique_ptr<GameServer>(new GameServer(std::move(impl))));
}

uint16_t GameServer::Port() const { return impl->listener->Port(); }

void GameServer::Start()
{
    // Only the first call starts the listener; later ones return at once.
    if (impl->started.exchange(true))
        return;
    impl->listener->Start([this](tcp::socket socket) { impl->Accept(std::move(socket)); });
}

// The order matters: no new sockets first, then every live session is aborted, then a short wait
// for them to finish, and last the join. A second call returns at once without waiting.
void GameServer::Stop()
{
    if (impl->stopped.exchange(true))
        return;
    impl->listener->StopAccepting();
    std::vector<std::shared_ptr<Link>> live;
    {
        // Strong pointers are gathered under the lock and used after it, so the aborts do not hold
        // up sessions that need the mutex in Forget.
        std::unique_lock lock(impl->mutex);
        for (auto& [id, weak] : impl->sessions) {
            if (auto session = weak.lock())
                live.push_back(std::move(session));
        }
    }
    for (auto& session : live)
        session->Abort();
    live.clear();
    // Without Start the listener was never set running, so there is nothing to wait for.
    if (impl->started) {
        std::unique_lock lock(impl->mutex);
        impl->drained.wait_for(lock, kStopGrace, [this] { return impl->sessions.empty(); });
    }
    impl->listener->Join();
}

size_t GameServer::Connections() const { return impl->open.load(); }

// Sends to each session in the map. One still in its upgrade drops the frame in Enqueue, as it is
// not accepted yet.
void GameServer::Broadcast(const Frame& frame)
{
    std::vector<std::shared_ptr<Link>> live;
    {
        std::lock_guard lock(impl->mutex);
        live.reserve(impl->sessions.size());
        for (auto& [id, weak] : impl->sessions) {
            if (auto session = weak.lock())
                live.push_back(std::move(session));
        }
    }
    for (auto& session : live)
        session->Send(frame);
}

void GameServer::Send(uint64_t link, Frame frame)
{
    if (auto session = impl->Find(link))
        session->Send(std::move(frame));
}

// Takes the mutex once for the whole list instead of once per id as Send does. Unknown ids are
// skipped, and an id listed twice gets the frame twice.
void GameServer::SendToMany(const std::vector<uint64_t>& links, const Frame& frame)
{
    std::vector<std::shared_ptr<Link>> live;
    live.reserve(links.size());
    {
        std::lock_guard lock(impl->mutex);
        for (uint64_t link : links) {
            auto it = impl->sessions.find(link);
            if (it == impl->sessions.end())
                continue;
            if (auto session = it->second.lock())
                live.push_back(std::move(session));
        }
    }
    for (auto& session : live)
        session->Send(frame);
}

// The caller only posts the batch; the lookup and the sends run later on the strand. Frames from
// Send or Broadcast do not pass through it, so one sent right after a batch may go out before it.
void GameServer::SendEach(std::vector<std::pair<uint64_t, Frame>> frames)
{
    if (frames.empty())
        return;
    // One strand for every batch, so batches pass their frames on in the
    // order they were handed over: a connection's answers keep their order.
    net::post(*impl->handover, [server = impl.get(), frames = std::move(frames)]() mutable {
        // Each frame is moved to its session's pointer under the lock and sent after it. Frames
        // for connections that have gone are dropped.
        std::vector<std::pair<std::shared_ptr<Link>, Frame>> live;
        live.reserve(frames.size());
        {
            std::lock_guard lock(server->mutex);
            for (auto& [link, frame] : frames) {
                auto it = server->sessions.find(link);
                if (it == server->sessions.end())
                    continue;
                if (auto session = it->second.lock())
                    live.emplace_back(std::move(session), std::move(frame));
            }
        }
        for (auto& [session, frame] : live)
            session->Send(std::move(frame));
    });
}

// Frames queued before the close are still written. An unknown id is ignored.
void GameServer::Close(uint64_t link)
{
    if (auto session = impl->Find(link))
        session->Close();
}

} // namespace Backend
