/*
 * Runs a real GameServer on a loopback port and talks to it through client sockets, from handshake
 * and events to limits, shutdown and TLS. The fixture starts the server with a ScriptedInput,
 * which stands where the game would and records credentials, events and closed links. Those calls
 * may come from another thread than the test's, so the records sit behind a mutex and tests wait
 * for counts before they read them. A test calls Start first, then connects its clients.
 */
#include "backend/GameServer.h"

#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

#include "backend/TlsCertificates.h"
#include "backend/support/HttpCall.h"
#include "backend/support/ScratchDir.h"
#include "backend/support/TestSocket.h"
#include "engine/base/Log.h"
#include "engine/json/Json.h"
#include "engine/net/WebSocket.h"

namespace Backend {
namespace {

using namespace std::chrono_literals;
using BackendTest::TestSocket;

// Records what the transport hands over; answers "echo" with its payload
// and refuses the credential "refuse-me".
class ScriptedInput final : public GameInput {
public:
    // An empty answer lets the connection in; other text refuses it and is the reason the client
    // sees. The credential is recorded before the verdict, so refused attempts show up in
    // Credentials() too.
    std::string Admit(uint64_t link, std::string_view credential) override
    {
        std::lock_guard lock(mutex);
        credentials.emplace_back(link, std::string(credential));
        return credential == "refuse-me" ? "not this one" : "";
    }
    void OnEvent(uint64_t link, const SocketEvent& event) override
    {
        // The reply goes out before the lock is taken, so the server is not called with the mutex
        // held. A client can therefore see its echo before the event is recorded.
        if (event.name == "echo" && output)
            output->Send(link, MakeFrame(SocketProtocol::EventFrame("echo", event.payload)));
        std::lock_guard lock(mutex);
        events.emplace_back(link, event);
        changed.notify_all();
    }
    void OnClosed(uint64_t link) override
    {
        std::lock_guard lock(mutex);
        closed.push_back(link);
        changed.notify_all();
    }
    // Both counts are minimums, and closed links are counted since the start of the test. The
    // condition is checked before any waiting, so a timeout of 0ms only asks whether it holds
    // already.
    bool WaitFor(size_t eventCount, size_t closedCount, std::chrono::milliseconds timeout = 5s)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, timeout,
                                [&] { return events.size() >= eventCount && closed.size() >= closedCount; });
    }
    std::vector<std::pair<uint64_t, SocketEvent>> Events()
    {
        std::lock_guard lock(mutex);
        return events;
    }

    std::vector<std::pair<uint64_t, std::string>> Credentials()
    {
        std::lock_guard lock(mutex);
        return credentials;
    }

    // Not owned. The fixture sets it between Listen and Server::Start; while it is null, "echo" is
    // recorded but not answered.
    GameOutput* output = nullptr;

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<uint64_t, SocketEvent>> events;
    std::vector<uint64_t> closed;
    std::vector<std::pair<uint64_t, std::string>> credentials;
};

class GameServerTest : public ::testing::Test {
protected:
    void Start(GameServerOptions options = {})
    {
        // Port 0 lets the system pick a free port, so tests do not collide; clients ask Port() for
        // the real one.
        options.port = 0;
        auto listening = GameServer::Listen(options, input);
        ASSERT_TRUE(listening) << listening.Error();
        server = std::move(listening.Value());
        // Must come before server->Start(), or an early "echo" could find no output.
        input.output = server.get();
        server->Start();
    }
    // A connected client past the open frames.
    std::unique_ptr<TestSocket> Client()
    {
        // The two skipped frames are the open packet and "40". The result is null when the
        // connection fails, so callers assert it before use.
        auto client = TestSocket::Connect(server->Port());
        if (client) {
            client->Next();
            client->Next();
        }
        return client;
    }
    void TearDown() override
    {
        if (server)
            server->Stop();
    }

    // Declared before the server, so it is destroyed after it: the server holds a reference to it.
    ScriptedInput input;
    std::unique_ptr<GameServer> server;
};

TEST_F(GameServerTest, TheHandshakeOpensTheNamespaceWithoutBeingAsked)
{
    GameServerOptions options;
    options.pingIntervalMs = 25000;
    options.pingTimeoutMs = 60000;
    Start(options);
    auto client = TestSocket::Connect(server->Port());
    ASSERT_TRUE(client);
    auto open = client->Next();
    // The first character is the packet type, and '0' opens the session; the JSON handshake
    // follows it.
    ASSERT_TRUE(open && open->front() == '0');
    auto handshake = Engine::Json::Parse(std::string_view(*open).substr(1));
    ASSERT_TRUE(handshake && handshake->is_object());
    EXPECT_EQ(handshake->at("sid").as_string().size(), 20u);
    EXPECT_TRUE(handshake->at("upgrades").as_array().empty());
    EXPECT_EQ(handshake->at("pingInterval"), 25000);
    EXPECT_EQ(handshake->at("pingTimeout"), 60000);
    EXPECT_EQ(client->Next(), "40");
    EXPECT_EQ(server->Connections(), 1u);
}

TEST_F(GameServerTest, PingsArePongedAndEventsReachTheGameInOrder)
{
    Start();
    auto client = Client();
    ASSERT_TRUE(client);
    client->Send("2");
    EXPECT_EQ(client->Next(), "3");
    // Text after a ping's type digit has to come back after the pong's.
    client->Send("2probe");
    EXPECT_EQ(client->Next(), "3probe");
    client->Emit("RegisterPlayer", boost::json::object{{"userId", "7"}});
    // The last argument is the acknowledgement id, which must arrive as ackId 3 below.
    client->Emit("winnerList", boost::json::object{{"userId", "7"}}, 3);
    client->Emit("echo", boost::json::object{{"n", 1}});
    auto echoed = client->WaitEvent("echo");
    ASSERT_TRUE(echoed);
    EXPECT_EQ(echoed->at("n"), 1);
    // The echo alone does not prove that its event is stored yet, because OnEvent replies first
    // and records afterwards.
    ASSERT_TRUE(input.WaitFor(3, 0));
    const auto events = input.Events();
    EXPECT_EQ(events[0].second.name, "RegisterPlayer");
    EXPECT_EQ(events[0].second.payload.at("userId"), "7");
    EXPECT_EQ(events[1].second.ackId, 3);
    EXPECT_EQ(events[2].second.name, "echo");
    EXPECT_EQ(events[0].first, events[2].first);
}

TEST_F(GameServerTest, MalformedPacketsAreLoggedAndTheConnectionStays)
{
    Engine::LogCapture log;
    Start();
    auto client = Client();
    ASSERT_TRUE(client);
    // Unknown types, broken or empty arrays, a payload that is no object, and another namespace.
    // None of these may reach the game or end the connection.
    for (const char* garbage : {"", "x", "9", "42{", "42[]", R"(42["a",[1]])", "43[]", "42/nowhere,[\"a\"]", "5"})
        client->Send(garbage);
    // The pong shows that the connection still works after the garbage, before the checks below
    // look at the log and the events.
    client->Send("2");
    EXPECT_EQ(client->Next(), "3");
    EXPECT_FALSE(client->Closed());
    EXPECT_TRUE(log.Contains("game: connection"));
    EXPECT_TRUE(input.Events().empty());
}

TEST_F(GameServerTest, ASilentClientIsClosedAfterPingIntervalPlusTimeout)
{
    GameServerOptions options;
    // 300 ms plus 300 ms gives a silent client 600 ms. The lower bound below is 550 ms because the
    // clock here starts only after the clients have connected.
    options.pingIntervalMs = 300;
    options.pingTimeoutMs = 300;
    Start(options);
    auto pinging = Client();
    auto silent = Client();
    ASSERT_TRUE(pinging && silent);
    auto ping = [&] {
        ASSERT_TRUE(pinging->Send("2"));
        ASSERT_EQ(pinging->Next(1s), "3");
    };
    const auto start = std::chrono::steady_clock::now();
    // Each pass waits up to 100 ms for the silent client to be closed, then pings on the other
    // one, which keeps that one within its own limit. The 3 s cap ends the loop if the close never
    // comes.
    while (!silent->WaitClosed(100ms) && std::chrono::steady_clock::now() - start < 3s)
        ping();
    EXPECT_TRUE(silent->Closed());
    EXPECT_GE(std::chrono::steady_clock::now() - start, 550ms);
    // The one that pings every 100 ms outlives it by far.
    for (int i = 0; i < 10; ++i) {
        ping();
        // No frame is due, so this also paces the pings: ten passes take about a second, well past
        // the 600 ms limit.
        EXPECT_FALSE(pinging->Next(100ms));
    }
    EXPECT_FALSE(pinging->Closed());
    EXPECT_TRUE(input.WaitFor(0, 1));
}

TEST_F(GameServerTest, DisconnectAndClosePacketsEndTheConnection)
{
    Start();
    // "41" leaves the namespace and "1" closes the session; either one has to end the whole
    // connection.
    for (const char* goodbye : {"41", "1"}) {
        SCOPED_TRACE(goodbye);
        auto client = Client();
        ASSERT_TRUE(client);
        client->Send(goodbye);
        EXPECT_TRUE(client->WaitClosed());
    }
    EXPECT_TRUE(input.WaitFor(0, 2));
}

TEST_F(GameServerTest, RequestsOutsideTheGameAreRefused)
{
    Start();
    // One wrong thing at a time: the protocol version, the transport, the path.
    for (const char* target :
         {"/socket.io/?EIO=4&transport=websocket", "/socket.io/?EIO=3&transport=polling", "/chat"}) {
        SCOPED_TRACE(target);
        std::string error;
        EXPECT_FALSE(TestSocket::Connect(server->Port(), target, &error));
        EXPECT_NE(error.find("HTTP 400"), std::string::npos) << error;
    }
    // A plain HTTP request, without an upgrade, gets the same status and a JSON body with a code.
    const auto plain =
        BackendTest::Get("http://127.0.0.1:" + std::to_string(server->Port()) + "/socket.io/?EIO=3&transport=polling");
    EXPECT_EQ(plain.status, 400);
    EXPECT_NE(plain.body.find("\"code\""), std::string::npos);
    EXPECT_EQ(server->Connections(), 0u);
}

TEST_F(GameServerTest, OversizedFramesAndClientsThatDoNotReadAreDropped)
{
    GameServerOptions options;
    options.maxMessageBytes = 1024;
    options.maxQueuedBytes = 256 * 1024;
    Start(options);
    auto big = Client();
    ASSERT_TRUE(big);
    // 2000 bytes against a limit of 1024.
    big->Send(std::string(2000, 'x'));
    EXPECT_TRUE(big->WaitClosed());

    auto deaf = Client();
    // Waiting for the first close here means that Connections() in the loop below counts only this
    // client.
    ASSERT_TRUE(deaf && input.WaitFor(0, 1));
    const Frame chunk =
        MakeFrame(SocketProtocol::EventFrame("flood", boost::json::object{{"x", std::string(60000, 'y')}}));
    // Far more than the socket buffers and the queue limit hold together.
    for (int i = 0; i < 2000 && server->Connections() > 0; ++i) {
        server->Broadcast(chunk);
        if (i % 100 == 99)
            input.WaitFor(0, 2, 20ms);
    }
    EXPECT_TRUE(input.WaitFor(0, 2));
}

TEST_F(GameServerTest, StoppingClosesEveryConnectionAndReportsIt)
{
    Start();
    auto first = Client();
    auto second = Client();
    ASSERT_TRUE(first && second);
    server->Stop();
    EXPECT_TRUE(first->WaitClosed());
    EXPECT_TRUE(second->WaitClosed());
    // With no time to wait, this demands that Stop() has reported both closes before it returned.
    EXPECT_TRUE(input.WaitFor(0, 2, 0ms));
    EXPECT_EQ(server->Connections(), 0u);
}

TEST_F(GameServerTest, EachConnectionIsAdmittedByTheCredentialOfItsUrl)
{
    Start();
    const std::string target = TestSocket::kGameTarget;
    std::string error;
    EXPECT_FALSE(TestSocket::Connect(server->Port(), target + "&token=refuse-me", &error));
    EXPECT_NE(error.find("HTTP 403"), std::string::npos) << error;
    EXPECT_NE(error.find(R"("code":4)"), std::string::npos) << error;
    EXPECT_NE(error.find("not this one"), std::string::npos) << error;

    auto carrying = TestSocket::Connect(server->Port(), "/socket.io/?token=abc.123.xyz&EIO=3&transport=websocket");
    auto bare = TestSocket::Connect(server->Port());
    ASSERT_TRUE(carrying && bare);
    // The open frame goes out once the connection counts.
    EXPECT_TRUE(carrying->Next() && bare->Next());
    EXPECT_EQ(server->Connections(), 2u);
    const auto seen = input.Credentials();
    // The refused attempt counts as well. The order is certain because each Connect finishes
    // before the next begins.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].second, "refuse-me");
    EXPECT_EQ(seen[1].second, "abc.123.xyz");
    EXPECT_EQ(seen[2].second, "");
    // Only the connections let in are reported closed.
    carrying.reset();
    bare.reset();
    EXPECT_TRUE(input.WaitFor(0, 2));
    // A third close would belong to the refused link, so this waits 200 ms to see that none
    // arrives.
    EXPECT_FALSE(input.WaitFor(0, 3, 200ms));
}

TEST_F(GameServerTest, WithCertificatesTheSocketSpeaksVerifiedTls)
{
    BackendTest::ScratchDir dir;
    const auto files = TlsCertificates::Ensure(dir.File("tls"));
    ASSERT_TRUE(files);
    GameServerOptions options;
    options.tls = files;
    Start(options);
    const std::string path = ":" + std::to_string(server->Port()) + TestSocket::kGameTarget;

    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::string> messages;
    // The setting is static and holds for later sockets too, so it is made before connecting and
    // emptied again below.
    Engine::WebSocket::SetExtraCaFile(files->caFile);
    {
        Engine::WebSocket wss("wss://127.0.0.1" + path);
        wss.SetOnMessage([&](const std::string& text) {
            std::lock_guard lock(mutex);
            messages.push_back(text);
            arrived.notify_all();
        });
        std::string error;
        ASSERT_TRUE(wss.Connect(&error)) << error;
        // Declared after wss, so the lock is released before the socket is destroyed and a late
        // message callback can still take the mutex.
        std::unique_lock lock(mutex);
        // The predicate also covers frames that arrived before the wait began.
        ASSERT_TRUE(arrived.wait_for(lock, 5s, [&] { return messages.size() >= 2; }));
        EXPECT_EQ(messages[0].front(), '0');
        EXPECT_EQ(messages[1], "40");
    }
    // Plain WebSocket is not spoken there, and the certificate is checked.
    Engine::WebSocket plain("ws://127.0.0.1" + path);
    EXPECT_FALSE(plain.Connect());
    Engine::WebSocket::SetExtraCaFile("");
    // The same address as the first socket, but without the extra CA file: only the failed
    // certificate check can explain the refusal.
    Engine::WebSocket untrusted("wss://127.0.0.1" + path);
    EXPECT_FALSE(untrusted.Connect());
    EXPECT_TRUE(input.WaitFor(0, 1));
}

} // namespace
} // namespace Backend
