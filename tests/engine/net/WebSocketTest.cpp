/*
 * Runs the WebSocket client against a loopback server over real sockets, covering opening,
 * sending, closing, timeouts, aborted connects and TLS. A Recorder turns the notifications into
 * short texts, so a test can compare the whole sequence, such as open, error, close. Notifications
 * and server-side effects arrive on other threads, so tests poll for them with WaitUntil before
 * checking exact contents. Server options that leave out one step, answering the handshake or
 * reading messages, produce the stuck peers that the timeout and abort tests need.
 */
#include "engine/net/WebSocket.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/base/Log.h"
#include "engine/net/TestCertificate.h"
#include "support/LoopbackWsServer.h"

namespace Engine {
namespace {

using namespace std::chrono_literals;
using Testing::LoopbackWsServer;
using Testing::WaitUntil;

// Records every notification as text, in order. Declared before the client
// so that it outlives the client's receive thread.
class Recorder {
public:
    // Error texts are kept out of the event list, so sequences can be compared without depending
    // on wording. A close is recorded as code and reason, so code 1000 without a reason becomes
    // "close:1000:".
    void Attach(WebSocket& ws)
    {
        ws.SetOnOpen([this] { Add("open"); });
        ws.SetOnMessage([this](const std::string& text) { Add("message:" + text); });
        ws.SetOnError([this](const std::string& message) {
            // Add takes and releases the mutex itself. It has to run before the lock below, since
            // std::mutex is not recursive and would deadlock.
            Add("error");
            std::lock_guard lock(mutex);
            lastError = message;
        });
        ws.SetOnClose(
            [this](uint16_t code, const std::string& reason) { Add("close:" + std::to_string(code) + ":" + reason); });
    }

    std::vector<std::string> Events() const
    {
        // Returns a copy made under the lock, so a test can walk through it while new events are
        // still being added.
        std::lock_guard lock(mutex);
        return events;
    }

    std::string LastError() const
    {
        std::lock_guard lock(mutex);
        return lastError;
    }

    bool WaitFor(const std::string& event)
    {
        // Searches the whole history, so an event recorded before this call counts as well, and a
        // repeated event cannot be told from its first occurrence.
        return WaitUntil([&] {
            auto all = Events();
            return std::find(all.begin(), all.end(), event) != all.end();
        });
    }

private:
    void Add(std::string event)
    {
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
    }

    // Guards both fields below; mutable so that the const readers can lock it.
    mutable std::mutex mutex;
    std::vector<std::string> events;
    std::string lastError;
};

using Events = std::vector<std::string>;

LoopbackWsServer::Options Silent()
{
    // A server that accepts the TCP connection but leaves the upgrade request unanswered, which
    // holds the client in Connecting.
    LoopbackWsServer::Options options;
    options.answerHandshake = false;
    return options;
}

LoopbackWsServer::Options Stalled()
{
    // A server that completes the handshake but then reads nothing, so the client's close frame
    // gets no answer.
    LoopbackWsServer::Options options;
    options.readMessages = false;
    return options;
}

TEST(WebSocket, OpensWithTheUrlUnchangedAndTalksBothWays)
{
    LoopbackWsServer server;
    Recorder recorder;
    // The %20 in the query checks that the target reaches the server without being decoded or
    // escaped a second time.
    WebSocket ws(server.Url("/socket.io/?EIO=3&transport=websocket&token=a%20b"));
    recorder.Attach(ws);
    EXPECT_EQ(ws.ReadyState(), WebSocket::State::Closed);

    std::string error;
    ASSERT_TRUE(ws.Connect(&error)) << error;
    EXPECT_EQ(ws.ReadyState(), WebSocket::State::Open);
    EXPECT_EQ(recorder.Events(), Events{"open"}); // raised before Connect returned
    EXPECT_EQ(server.LastTarget(), "/socket.io/?EIO=3&transport=websocket&token=a%20b");
    EXPECT_EQ(server.LastProtocols(), "");

    server.Send("0{\"sid\":\"x\"}");
    EXPECT_TRUE(recorder.WaitFor("message:0{\"sid\":\"x\"}"));
    ASSERT_TRUE(ws.Send("2"));
    EXPECT_TRUE(WaitUntil([&] { return server.Received() == Events{"2"}; }));
}

TEST(WebSocket, OffersItsSubprotocols)
{
    LoopbackWsServer server;
    WebSocket ws(server.Url(), {"chat", "superchat"});
    // The result is not checked because the test is about the offered header, which the server
    // sees during the handshake.
    ws.Connect();
    EXPECT_EQ(server.LastProtocols(), "chat, superchat");
}

TEST(WebSocket, ServerCloseRaisesCloseWithCodeAndReasonAndAllowsReconnect)
{
    LoopbackWsServer server;
    Recorder recorder;
    WebSocket ws(server.Url());
    recorder.Attach(ws);
    ASSERT_TRUE(ws.Connect());

    server.CloseAll(4000, "bye");
    ASSERT_TRUE(recorder.WaitFor("close:4000:bye"));
    // The state must already be Closed once the close event can be seen, or a reconnect at that
    // moment would be refused as a second connect.
    EXPECT_EQ(ws.ReadyState(), WebSocket::State::Closed);
    EXPECT_FALSE(ws.Send("late"));

    ASSERT_TRUE(ws.Connect());
    EXPECT_EQ(server.Opened(), 2u);
    ASSERT_TRUE(ws.Send("again"));
    EXPECT_TRUE(WaitUntil([&] { return server.Received() == Events{"again"}; }));
    // The handlers set before the first connect also serve the second one, and the refused Send of
    // "late" has added no event.
    EXPECT_EQ(recorder.Events(), (Events{"open", "close:4000:bye", "open"}));
}

TEST(WebSocket, DroppedLinkRaisesErrorThenClose)
{
    LoopbackWsServer server;
    Recorder recorder;
    WebSocket ws(server.Url());
    recorder.Attach(ws);
    ASSERT_TRUE(ws.Connect());

    server.DropAll();
    // 1006 is the WebSocket code for a link that ended without a close frame. It is not sent on
    // the wire, so the client has to produce it itself.
    ASSERT_TRUE(recorder.WaitFor("close:1006:"));
    EXPECT_EQ(recorder.Events(), (Events{"open", "error", "close:1006:"}));
    EXPECT_EQ(ws.ReadyState(), WebSocket::State::Closed);
}

TEST(WebSocket, SendFromSeveralThreadsKeepsEachThreadsOrder)
{
    constexpr int kThreads = 4;
    constexpr int kMessages = 200;
    LoopbackWsServer server;
    WebSocket ws(server.Url());
    ASSERT_TRUE(ws.Connect());

    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&ws, t] {
            for (int n = 0; n < kMessages; ++n)
                ws.Send(std::to_string(t) + ":" + std::to_string(n));
        });
    }
    for (auto& sender : senders)
        sender.join();

    // Waits for the full 4 * 200 = 800 messages, so a lost message fails here and not in the order
    // check.
    ASSERT_TRUE(WaitUntil([&] { return server.Received().size() == kThreads * kMessages; }));
    // Threads may interleave freely, but the numbers of one thread must count up without gaps. For
    // "2:17", next[2] must be 17 and then becomes 18.
    std::vector<int> next(kThreads, 0);
    for (const auto& message : server.Received()) {
        const auto colon = message.find(':');
        const int thread = std::stoi(message.substr(0, colon));
        EXPECT_EQ(std::stoi(message.substr(colon + 1)), next[static_cast<size_t>(thread)]++) << message;
    }
}

TEST(WebSocket, CloseWakesTheReceiveThreadWithoutWaitingForTimeouts)
{
    LoopbackWsServer server;
    Recorder recorder;
    WebSocket ws(server.Url());
    // With both timeouts at 60 s, a close that ended by timing out would report 1006 as in the
    // stalled test, so the 1000 expected below shows a completed close handshake.
    ws.SetTimeouts({.handshake = 60s, .close = 60s});
    recorder.Attach(ws);
    ASSERT_TRUE(ws.Connect());
    ASSERT_TRUE(ws.Send("41"));

    ws.Close();
    // The peer may answer at any moment, so the state is either still closing or already Closed
    // here; only Open would be wrong.
    EXPECT_NE(ws.ReadyState(), WebSocket::State::Open);
    ASSERT_TRUE(recorder.WaitFor("close:1000:")) << ::testing::PrintToString(recorder.Events());
    EXPECT_EQ(ws.ReadyState(), WebSocket::State::Closed);
    // Messages queued before Close still went out.
    EXPECT_EQ(server.Received(), Events{"41"});
    // A close asked for by the client is no failure, so no error event may appear.
    EXPECT_EQ(recorder.Events(), (Events{"open", "close:1000:"}));
}

TEST(WebSocket, StalledPeerIsCutOffAfterTheCloseTimeout)
{
    LoopbackWsServer server(Stalled());
    Recorder recorder;
    WebSocket ws(server.Url());
    // The handshake limit stays long so that the short close limit is the one that expires.
    ws.SetTimeouts({.handshake = 10s, .close = 100ms});
    recorder.Attach(ws);
    ASSERT_TRUE(ws.Connect());

    ws.Close();
    ASSERT_TRUE(recorder.WaitFor("close:1006:"));
    EXPECT_NE(recorder.LastError().find("timed out"), std::string::npos) << recorder.LastError();
}

TEST(WebSocket, FailedConnectReportsErrorAndClose)
{
    // The server is destroyed at the end of the inner block, which leaves a port number that was
    // just in use and now has no listener.
    uint16_t freePort = 0;
    {
        LoopbackWsServer gone;
        freePort = gone.Port();
    }
    // The first row fails at the TCP connect. The others fail on the URL itself: wrong scheme, no
    // scheme, empty host, and a port above 65535.
    const std::string rows[] = {
        "ws://127.0.0.1:" + std::to_string(freePort) + "/",
        "http://127.0.0.1:80/",
        "not a url",
        "ws:///path",
        "ws://127.0.0.1:99999/",
    };
    for (const auto& url : rows) {
        SCOPED_TRACE(url);
        Recorder recorder;
        WebSocket ws(url);
        recorder.Attach(ws);
        std::string error;
        EXPECT_FALSE(ws.Connect(&error));
        EXPECT_FALSE(error.empty());
        // Checked without waiting, so both notifications must have been raised before Connect
        // returned, whatever the cause of the failure.
        EXPECT_EQ(recorder.Events(), (Events{"error", "close:1006:"}));
        EXPECT_EQ(ws.ReadyState(), WebSocket::State::Closed);
    }
}

TEST(WebSocket, UnansweredHandshakeTimesOut)
{
    LoopbackWsServer server(Silent());
    Recorder recorder;
    WebSocket ws(server.Url());
    ws.SetTimeouts({.handshake = 100ms, .close = 100ms});
    recorder.Attach(ws);
    std::string error;
    EXPECT_FALSE(ws.Connect(&error));
    // The reason handed to the caller must name the timeout; the events alone look the same as for
    // a refused connection.
    EXPECT_NE(error.find("timed out"), std::string::npos) << error;
    EXPECT_EQ(recorder.Events(), (Events{"error", "close:1006:"}));
}

TEST(WebSocket, CloseAbortsAConnectInProgress)
{
    LoopbackWsServer server(Silent());
    WebSocket ws(server.Url());
    ws.SetTimeouts({.handshake = 60s, .close = 60s});
    std::atomic<bool> done{false};
    // Starts as true so that the later check proves Connect returned false. It needs no atomic,
    // because it is read after join, which orders the two threads.
    bool connected = true;
    std::thread connector([&] {
        connected = ws.Connect();
        done = true;
    });
    // Waits until the server has accepted the socket, so that Close arrives in the middle of the
    // handshake and not before Connect has begun.
    ASSERT_TRUE(WaitUntil([&] { return server.Accepted() == 1; }));
    EXPECT_EQ(ws.ReadyState(), WebSocket::State::Connecting);
    ws.Close();
    EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
    connector.join();
    EXPECT_FALSE(connected);
    EXPECT_EQ(ws.ReadyState(), WebSocket::State::Closed);
}

TEST(WebSocket, ForbiddingConnectsAbortsTheOneInProgressAndRefusesLaterOnes)
{
    LoopbackWsServer server(Silent());
    WebSocket ws(server.Url());
    ws.SetTimeouts({.handshake = 60s, .close = 60s});
    std::atomic<bool> done{false};
    bool connected = true;
    std::thread connector([&] {
        connected = ws.Connect();
        done = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return server.Accepted() == 1; }));
    // Unlike Close, this both aborts the running attempt and stays in force: the later Connect and
    // ConnectAsync calls are refused until it is switched back on.
    ws.AllowConnect(false);
    EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
    connector.join();
    EXPECT_FALSE(connected);

    std::string error;
    EXPECT_FALSE(ws.Connect(&error));
    EXPECT_NE(error.find("not allowed"), std::string::npos) << error;
    EXPECT_FALSE(ws.ConnectAsync());
    // Still the one connection from the first attempt, so the refused calls never reached the
    // server.
    EXPECT_EQ(server.Accepted(), 1u);
}

TEST(WebSocket, ConnectAsyncReturnsAtOnceAndReportsThroughTheNotifications)
{
    LoopbackWsServer server;
    Recorder recorder;
    WebSocket ws(server.Url());
    recorder.Attach(ws);
    // A refused ConnectAsync raises no success and leaves the client usable: once connects are
    // allowed again, the same object opens normally.
    ws.AllowConnect(false);
    EXPECT_FALSE(ws.ConnectAsync());
    ws.AllowConnect(true);
    ASSERT_TRUE(ws.ConnectAsync());
    ASSERT_TRUE(recorder.WaitFor("open"));
    EXPECT_EQ(ws.ReadyState(), WebSocket::State::Open);
    std::string error;
    // Already open, so a second attempt is refused with a reason, and the server count below stays
    // at 1.
    EXPECT_FALSE(ws.ConnectAsync(&error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(server.Opened(), 1u);
}

TEST(WebSocket, RefusesSendWhenNotOpenAndASecondConnect)
{
    LoopbackWsServer server;
    WebSocket ws(server.Url());
    std::string error;
    EXPECT_FALSE(ws.Send("2", &error));
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(ws.Connect());
    // A refused second Connect must not open another link behind the first, which the count of 1
    // confirms.
    EXPECT_FALSE(ws.Connect(&error));
    EXPECT_EQ(server.Opened(), 1u);
}

TEST(WebSocket, ThrowingHandlerIsLoggedAndTheLinkLivesOn)
{
    LogCapture log;
    LoopbackWsServer server;
    // Atomic because the handler increments it on the receive thread while the test polls it. It
    // is declared before the client, so it outlives the handler that refers to it.
    std::atomic<int> calls{0};
    WebSocket ws(server.Url());
    ws.SetOnMessage([&](const std::string& text) {
        ++calls;
        if (text == "boom")
            throw std::runtime_error("boom");
    });
    ASSERT_TRUE(ws.Connect());
    server.Send("boom");
    server.Send("fine");
    // The second call can happen only if the exception from "boom" was caught and receiving went
    // on.
    ASSERT_TRUE(WaitUntil([&] { return calls == 2; }));
    EXPECT_TRUE(log.Contains("WebSocket message handler exception: boom"));
    EXPECT_EQ(ws.ReadyState(), WebSocket::State::Open);
}

// ---- TLS -----------------------------------------------------------------------

class WebSocketTls : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The extra CA file is a static setting shared by all clients in the process, so it is
        // cleared here or it would leak into later tests.
        WebSocket::SetExtraCaFile({});
        std::error_code ignored;
        // The error_code form does not throw, so a file that was never created cannot fail the
        // teardown.
        std::filesystem::remove(caPath, ignored);
    }

    // Serves TLS with a certificate for `names`, trusted through the extra
    // CA file when `trust` is set.
    std::unique_ptr<LoopbackWsServer> Serve(const std::string& names, bool trust)
    {
        auto certificate = Testing::MakeSelfSignedCertificate(names);
        EXPECT_FALSE(certificate.certificatePem.empty());
        // The process id keeps test processes running at the same time from overwriting each
        // other's file.
        caPath = std::filesystem::temp_directory_path() / ("zorel-ws-ca-" + std::to_string(::getpid()) + ".pem");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is handed to the client.
        std::ofstream(caPath) << certificate.certificatePem;
        WebSocket::SetExtraCaFile(trust ? caPath.string() : std::string());
        LoopbackWsServer::Options options;
        options.certificatePem = certificate.certificatePem;
        options.privateKeyPem = certificate.privateKeyPem;
        return std::make_unique<LoopbackWsServer>(options);
    }

    std::filesystem::path caPath;
};

TEST_F(WebSocketTls, ConnectsWhenTheCertificateIsTrustedForTheHost)
{
    auto server = Serve("IP:127.0.0.1,DNS:localhost", true);
    WebSocket ws(server->Url("/socket.io/?EIO=3&transport=websocket"));
    std::string error;
    ASSERT_TRUE(ws.Connect(&error)) << error;
    ASSERT_TRUE(ws.Send("2"));
    EXPECT_TRUE(WaitUntil([&] { return server->Received() == Events{"2"}; }));
    EXPECT_EQ(server->LastTarget(), "/socket.io/?EIO=3&transport=websocket");
}

TEST_F(WebSocketTls, RefusesAnUntrustedCertificate)
{
    auto server = Serve("IP:127.0.0.1", false);
    WebSocket ws(server->Url());
    std::string error;
    EXPECT_FALSE(ws.Connect(&error));
    EXPECT_NE(error.find("TLS handshake"), std::string::npos) << error;
    // The client gave up during TLS, so no WebSocket was opened, although the TCP connection
    // itself was possible.
    EXPECT_EQ(server->Opened(), 0u);
}

TEST_F(WebSocketTls, RefusesACertificateForAnotherHost)
{
    // The certificate is trusted here, so the refusal must come from the host name check and not
    // from a missing CA.
    auto server = Serve("DNS:other.example", true);
    WebSocket ws(server->Url());
    std::string error;
    EXPECT_FALSE(ws.Connect(&error));
    EXPECT_NE(error.find("TLS handshake"), std::string::npos) << error;
}

TEST_F(WebSocketTls, MissingCaFileFailsTheConnect)
{
    auto server = Serve("IP:127.0.0.1", true);
    // Replaces the valid path set by Serve. The connect must then fail with an error about the
    // file instead of going on without the extra CA.
    WebSocket::SetExtraCaFile("/nonexistent/ca.pem");
    WebSocket ws(server->Url());
    std::string error;
    EXPECT_FALSE(ws.Connect(&error));
    EXPECT_NE(error.find("CA file"), std::string::npos) << error;
}

} // namespace
} // namespace Engine
