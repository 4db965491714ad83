/*
 * Drives one WebSocket from the test's own thread, with no background reader. The io_context runs
 * only inside Next, so frames are received only while a test waits. A frame goes from the pending
 * read into `arrived`, and Next moves it on to the caller with a copy in `seen`. WaitEvent,
 * WaitAck and WaitClosed are loops over Next, so they share one queue and use up the frames they
 * pass.
 */
#include "backend/support/TestSocket.h"

#include "engine/net/AsioDiagnostics.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/json/array.hpp>

#include "engine/json/Json.h"

namespace BackendTest {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

// `ioc` is declared first because `ws` is built on it and must be destroyed before it.
struct TestSocket::Impl {
    net::io_context ioc;
    websocket::stream<beast::tcp_stream> ws{ioc};
    beast::flat_buffer buffer;
    std::deque<std::string> arrived;
    bool reading = false;
    bool closed = false;

    // Keeps one read outstanding; a frame that arrives waits in `arrived`.
    void ReadMore()
    {
        // A WebSocket stream allows one read at a time. When Next times out its read stays
        // pending, and this check lets the following Next pick it up instead of starting a second.
        if (reading || closed)
            return;
        reading = true;
        ws.async_read(buffer, [this](beast::error_code ec, size_t) {
            reading = false;
            if (ec) {
                // Any read error counts as closed, not just a clean close by the server.
                closed = true;
                return;
            }
            arrived.push_back(beast::buffers_to_string(buffer.data()));
            // The next read appends to the buffer, so without this the next frame would begin with
            // the text of this one.
            buffer.consume(buffer.size());
        });
    }
};

TestSocket::TestSocket(std::unique_ptr<Impl> impl_) : impl(std::move(impl_)) {}

// Drops the TCP connection without a WebSocket closing handshake, so the destructor does not wait
// for the server.
TestSocket::~TestSocket()
{
    if (impl->closed)
        return;
    beast::error_code ignored;
    beast::get_lowest_layer(impl->ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(impl->ws).socket().close(ignored);
}

std::unique_ptr<TestSocket> TestSocket::Connect(uint16_t port, const std::string& target, std::string* error)
{
    auto impl = std::make_unique<Impl>();
    // Declared outside the try block so that the handler below can quote the status and body of a
    // refused upgrade.
    websocket::response_type response;
    try {
        auto& lowest = beast::get_lowest_layer(impl->ws);
        lowest.expires_after(std::chrono::seconds(5));
        lowest.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
        lowest.socket().set_option(tcp::no_delay(true));
        impl->ws.handshake(response, "127.0.0.1:" + std::to_string(port), target);
        // The expiry set above would otherwise still apply to later asynchronous reads and break
        // off a quiet connection.
        lowest.expires_never();
        impl->ws.text(true);
    } catch (const beast::system_error& e) {
        if (error)
            *error =
                "HTTP " + std::to_string(response.result_int()) + ": " + e.code().message() + " " + response.body();
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot call it.
    return std::unique_ptr<TestSocket>(new TestSocket(std::move(impl)));
}

bool TestSocket::Send(const std::string& text)
{
    if (impl->closed)
        return false;
    beast::error_code ec;
    impl->ws.write(net::buffer(text), ec);
    return !ec;
}

// "42" marks a Socket.IO event, followed by the optional id: name "join", null payload and id 7
// give 427["join"].
bool TestSocket::Emit(const std::string& name, const boost::json::value& payload, std::optional<int64_t> ackId)
{
    boost::json::array arguments;
    arguments.emplace_back(name);
    if (!payload.is_null())
        arguments.push_back(payload);
    return Send("42" + (ackId ? std::to_string(*ackId) : std::string()) + Engine::Json::Serialize(arguments));
}

std::optional<std::string> TestSocket::Next(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Queued frames come first, so those received before a close can still be read after it.
    while (impl->arrived.empty() && !impl->closed) {
        impl->ReadMore();
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            break;
        // An io_context that has run out of work stays stopped and would run nothing until
        // restarted. One handler need not complete a frame, hence the loop.
        impl->ioc.restart();
        impl->ioc.run_one_for(left);
    }
    if (impl->arrived.empty())
        return std::nullopt;
    std::string frame = std::move(impl->arrived.front());
    impl->arrived.pop_front();
    seen.push_back(frame);
    return frame;
}

// One deadline covers all frames read, so unrelated traffic cannot prolong the wait. Events passed
// over are not found by a later wait: waiting for "b" uses up an "a" that came first. A zero
// timeout gives none even when a frame is queued, unlike Next.
std::optional<boost::json::value> TestSocket::WaitEvent(const std::string& name, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        auto frame = Next(left);
        if (!frame)
            return std::nullopt;
        if (auto event = EventOf(*frame); event && event->first == name)
            return event->second;
    }
}

std::optional<boost::json::value> TestSocket::WaitAck(int64_t id, std::chrono::milliseconds timeout)
{
    // The bracket ends the id, so waiting for 1 looks for "431[" and does not match "4312[".
    const std::string prefix = "43" + std::to_string(id) + "[";
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        auto frame = Next(left);
        if (!frame)
            return std::nullopt;
        if (frame->rfind(prefix, 0) != 0)
            continue;
        // Starts at the bracket, the last character of the prefix: 431["ok"] is parsed from
        // position 3 as ["ok"]. An acknowledgement without exactly one argument ends the wait with
        // none.
        auto arguments = Engine::Json::Parse(std::string_view(*frame).substr(prefix.size() - 1));
        if (!arguments || !arguments->is_array() || arguments->get_array().size() != 1)
            return std::nullopt;
        return arguments->get_array()[0];
    }
}

bool TestSocket::WaitClosed(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!impl->closed) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        // The frame is ignored here but still lands in Seen().
        Next(left);
    }
    return true;
}

// Tells only what a read has noticed; a close by the server shows after Next or one of the waits
// has run.
bool TestSocket::Closed() const { return impl->closed; }

std::optional<std::pair<std::string, boost::json::value>> EventOf(const std::string& frame)
{
    // Events that carry an acknowledgement id, such as 427["join"], do not match and give none.
    // Arguments after the second are dropped.
    if (frame.rfind("42[", 0) != 0)
        return std::nullopt;
    auto arguments = Engine::Json::Parse(std::string_view(frame).substr(2));
    if (!arguments || !arguments->is_array() || arguments->get_array().empty() ||
        !arguments->get_array()[0].is_string())
        return std::nullopt;
    const auto& array = arguments->get_array();
    return std::make_pair(std::string(array[0].get_string()), array.size() > 1 ? array[1] : boost::json::value());
}

} // namespace BackendTest
