// The socket component against real socket.io servers from npm: the 2.x
// line, and the 4.x line taking revision 3 clients. Skipped when node or the
// packages are missing.
#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/json/Json.h"
#include "net/socket/GameRecords.h"
#include "net/socket/SocketIOComponent.h"
#include "net/socket/Utility.h"
#include "net/support/NodePeer.h"
#include "net/support/SocketHarness.h"

namespace SocketIO {
namespace {

using namespace std::chrono_literals;
using Engine::Testing::WaitUntil;
using Testing::Has;
using Testing::NodePeer;
using Testing::Strings;

// The server's heartbeat is short, so that every test also shows that the
// client's own pings keep the link up: a revision 3 server closes a link
// that has not pinged within interval + timeout (800 ms here).
const std::vector<std::string> kServerHeartbeat = {"PING_INTERVAL=200", "PING_TIMEOUT=600"};

class Interop : public ::testing::TestWithParam<const char*>, protected Testing::SocketHarness {
protected:
    void SetUp() override
    {
        std::string whyNot;
        peer = NodePeer::Start(GetParam(), "sio_server.js", kServerHeartbeat, whyNot);
        if (!peer)
            GTEST_SKIP() << whyNot;
    }

    // Connected to the server, the client pinging every 100 ms and allowing
    // a pong one second.
    SocketIOComponent* Connected(int reconnectDelay = 0)
    {
        SocketIOComponent* socket = Create(peer->Url(), [reconnectDelay](SocketIOComponent& c) {
            c.reconnectDelay = reconnectDelay;
            c.pingInterval = 0.1f;
            c.pingTimeout = 1.0f;
        });
        EXPECT_TRUE(FramesUntil([&] { return !socket->sid().empty(); }));
        EXPECT_TRUE(peer->WaitFor(Has("connection"), 10s));
        return socket;
    }

    static std::string EmitCommand(const std::string& argumentsJson) { return R"({"emit":)" + argumentsJson + "}"; }

    std::unique_ptr<NodePeer> peer;
};

TEST_P(Interop, JoinsWithoutAConnectPacketAndGetsObjectEventsOnTheMainThread)
{
    SocketIOComponent* socket = Connected();
    auto joined = peer->WaitFor(Has("connection"), 10s);
    ASSERT_TRUE(joined);
    EXPECT_EQ((*joined)["eio"], "3");
    EXPECT_EQ((*joined)["sid"], socket->sid().c_str());

    socket->On("OnCurrentTimer", deliveries.Record(MainThread()));
    peer->Send(EmitCommand(R"(["OnCurrentTimer",{"RoundCount":7,"gametimer":21,"previousWins":[1,9]}])"));
    ASSERT_TRUE(FramesUntil([&] { return !deliveries.Of("OnCurrentTimer").empty(); }));
    const auto delivered = deliveries.Of("OnCurrentTimer");
    EXPECT_TRUE(delivered[0].onMainThread);
    auto timer = Engine::Json::Read<Zorel::UI::CurrentTimer>(delivered[0].data, Engine::Json::ReadMode::Plain);
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->RoundCount, 7);
    EXPECT_EQ(timer->gametimer, 21);
}

TEST_P(Interop, AnEmitWithAcknowledgementGetsItsAnswer)
{
    SocketIOComponent* socket = Connected();
    std::string answer;
    socket->Emit("echo", boost::json::value{{"prize", 900}, {"weeklyAmount", 12}},
                 [&](const boost::json::value& arguments) { answer = Engine::Json::Serialize(arguments); });
    ASSERT_TRUE(FramesUntil([&] { return !answer.empty(); }));
    auto users = Zorel::Utility::Utility::ReadAcknowledgement<Zorel::Gameplay::RootDailyUsers>(answer);
    ASSERT_TRUE(users);
    EXPECT_EQ(users->prize, 900);
    EXPECT_EQ(users->weeklyAmount, 12);
    EXPECT_TRUE(peer->WaitFor([](const NodePeer::Line& line) { return line.contains("received"); }, 1s));
}

TEST_P(Interop, TheLinkOutlivesBothHeartbeatTimeoutsOnPingsAlone)
{
    SocketIOComponent* socket = Connected();
    socket->On("close", deliveries.Record(MainThread()));
    // Twenty pings at 100 ms outlast the server's 800 ms and the client's
    // own second twice over.
    ASSERT_TRUE(WaitUntil([&] { return peer->Count(Has("ping")) >= 20; }));
    runtime.RunFrames(1);
    EXPECT_EQ(peer->Count(Has("connection")), 1u);
    EXPECT_EQ(peer->Count(Has("disconnect")), 0u);
    EXPECT_TRUE(deliveries.Of("close").empty());
}

TEST_P(Interop, AServerRestartIsFollowedByAReconnectAndTheReopenedFlag)
{
    constexpr int kReconnectDelay = 1;
    SocketIOComponent* socket = Connected(kReconnectDelay);
    ASSERT_TRUE(socket->MyScoketDisconnected.exchange(false));
    const std::string firstSid = socket->sid();

    const size_t before = peer->Lines().size();
    peer->Send(R"({"restart":true})");
    ASSERT_TRUE(peer->WaitFor(Has("listening"), 10s, before));
    const auto listening = std::chrono::steady_clock::now();
    ASSERT_TRUE(peer->WaitFor(Has("connection"), 10s, before));
    // One pause of the reconnect loop, plus the handshake.
    EXPECT_LT(std::chrono::steady_clock::now() - listening, std::chrono::seconds(kReconnectDelay) + 2s);
    EXPECT_TRUE(WaitUntil([&] { return socket->MyScoketDisconnected.load(); }));
    EXPECT_TRUE(WaitUntil([&] { return !socket->sid().empty() && socket->sid() != firstSid; }));
}

TEST_P(Interop, ArrayNumberAndStringPayloadsAreDropped)
{
    SocketIOComponent* socket = Connected();
    socket->On("OnWinNo", deliveries.Record(MainThread()));
    for (const char* payload : {"[1,2]", "5", R"("text")", R"({"winNo":3})"})
        peer->Send(EmitCommand(std::string(R"(["OnWinNo",)") + payload + "]"));
    // The object was sent last, so once it is in, the rest came before it.
    ASSERT_TRUE(FramesUntil([&] { return !deliveries.Of("OnWinNo").empty(); }));
    EXPECT_EQ(deliveries.DataOf("OnWinNo"), Strings{R"({"winNo":3})"});
    EXPECT_EQ(log.Count("[SocketIO] Dropped event: "), 3u);
}

TEST_P(Interop, CloseSendsTheDisconnectPacket)
{
    SocketIOComponent* socket = Connected();
    socket->Close();
    auto left = peer->WaitFor(Has("disconnect"), 10s);
    ASSERT_TRUE(left);
    EXPECT_EQ((*left)["reason"], "client namespace disconnect");
}

INSTANTIATE_TEST_SUITE_P(NpmServers, Interop, ::testing::Values("sio2", "sio4"));

} // namespace
} // namespace SocketIO
