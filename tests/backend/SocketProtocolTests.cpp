/*
 * Pins the text that SocketProtocol exchanges with game clients, by exact comparison. Outgoing
 * frames are built and compared first, then client frames go through Receive, whose kind, reply,
 * problem and decoded event are checked. The last two tests cover how a connection target is
 * judged and how a query value is read from it. The table rows don't depend on each other, and
 * SCOPED_TRACE names the one that fails.
 */
#include "backend/SocketProtocol.h"

#include <gtest/gtest.h>

#include "engine/json/Json.h"

namespace Backend {
namespace {

TEST(SocketProtocol, OpenFrameAnnouncesARevision3SessionWithoutUpgrades)
{
    const std::string frame = SocketProtocol::OpenFrame("abc", 25000, 60000);
    // The leading 0 marks an Engine.IO open packet and the rest is JSON. Stopping here on a wrong
    // first character also keeps substr(1) from throwing on an empty frame.
    ASSERT_EQ(frame[0], '0');
    auto open = Engine::Json::Parse(std::string_view(frame).substr(1));
    ASSERT_TRUE(open && open->is_object());
    EXPECT_EQ(Engine::Json::Serialize(*open),
              R"({"sid":"abc","upgrades":[],"pingInterval":25000,"pingTimeout":60000})");
    EXPECT_EQ(SocketProtocol::ConnectFrame(), "40");
}

TEST(SocketProtocol, EventAndAckFramesCarryTheirArguments)
{
    boost::json::object payload;
    payload["winNo"] = 3;
    EXPECT_EQ(SocketProtocol::EventFrame("OnWinNo", payload), R"(42["OnWinNo",{"winNo":3}])");
    // A null payload drops the second array element instead of sending a literal null.
    EXPECT_EQ(SocketProtocol::EventFrame("OnTimeUp", nullptr), R"(42["OnTimeUp"])");
    // Read as 4 (message), 3 (ack), 17 (the ack id), then the arguments; an ack carries no event
    // name.
    EXPECT_EQ(SocketProtocol::AckFrame(17, payload), R"(4317[{"winNo":3}])");
}

TEST(SocketProtocol, ReceiveTellsWhatEachClientFrameAsks)
{
    // The first digit is the Engine.IO type, and after a 4 the second is the Socket.IO type. A
    // ping is answered with 3 before whatever followed the 2, so 2probe gives 3probe. An event
    // needs a name string first and takes at most one argument, which can't be a number or an
    // array. Acks sent by a client are malformed, whether the id is 1 or has twenty digits.
    const struct {
        const char* frame;
        FrameKind kind;
        const char* reply;
    } rows[] = {
        {"2", FrameKind::Ping, "3"},
        {"2probe", FrameKind::Ping, "3probe"},
        {"3", FrameKind::Ignore, ""},
        {"6", FrameKind::Ignore, ""},
        {"40", FrameKind::Ignore, ""},
        {"41", FrameKind::Close, ""},
        {"1", FrameKind::Close, ""},
        {R"(42["test"])", FrameKind::Event, ""},
        {"", FrameKind::Malformed, ""},
        {"x", FrameKind::Malformed, ""},
        {"9", FrameKind::Malformed, ""},
        {"5", FrameKind::Malformed, ""},
        {"4", FrameKind::Malformed, ""},
        {"42", FrameKind::Malformed, ""},
        {"42{}", FrameKind::Malformed, ""},
        {"42[]", FrameKind::Malformed, ""},
        {"42[1]", FrameKind::Malformed, ""},
        {R"(42["a",{},{}])", FrameKind::Malformed, ""},
        {R"(42["a",[1]])", FrameKind::Malformed, ""},
        {R"(42["a",7])", FrameKind::Malformed, ""},
        {R"(42["a",{)", FrameKind::Malformed, ""},
        {R"(42/chat,["a"])", FrameKind::Malformed, ""},
        {"4399999999999999999999[]", FrameKind::Malformed, ""},
        {"431[{}]", FrameKind::Malformed, ""},
        {"45", FrameKind::Malformed, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.frame);
        const FrameAction action = SocketProtocol::Receive(row.frame);
        EXPECT_EQ(action.kind, row.kind);
        EXPECT_EQ(action.reply, row.reply);
        EXPECT_EQ(action.kind == FrameKind::Malformed, !action.problem.empty());
    }
}

TEST(SocketProtocol, EventsKeepTheirNameAckIdAndObjectPayload)
{
    // Digits between 42 and the bracket are the ack id, so 4212[ carries 12. A missing and a null
    // argument both give an empty object, with hasPayload false.
    const struct {
        const char* frame;
        const char* name;
        std::optional<int64_t> ackId;
        bool hasPayload;
        const char* payload;
    } rows[] = {
        {R"(42["OnHistoryRecord"])", "OnHistoryRecord", std::nullopt, false, "{}"},
        {R"(42["RegisterPlayer",{"userId":"7"}])", "RegisterPlayer", std::nullopt, true, R"({"userId":"7"})"},
        {R"(4212["winnerList",{"userId":"7"}])", "winnerList", 12, true, R"({"userId":"7"})"},
        // Some clients send the record as the text of a JSON object.
        {R"(42["RegisterPlayer","{\"userId\":\"7\"}"])", "RegisterPlayer", std::nullopt, true, R"({"userId":"7"})"},
        {R"(42["OnTimeUp",null])", "OnTimeUp", std::nullopt, false, "{}"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.frame);
        const FrameAction action = SocketProtocol::Receive(row.frame);
        ASSERT_EQ(action.kind, FrameKind::Event);
        EXPECT_EQ(action.event.name, row.name);
        EXPECT_EQ(action.event.ackId, row.ackId);
        EXPECT_EQ(action.event.hasPayload, row.hasPayload);
        EXPECT_EQ(Engine::Json::Serialize(action.event.payload), row.payload);
    }
}

TEST(SocketProtocol, OnlyTheRevision3WebSocketTargetIsAGameTarget)
{
    // Parameter order, extra parameters and the slash before the question mark don't matter; EIO=3
    // and transport=websocket must both be there.
    const struct {
        const char* target;
        bool game;
    } rows[] = {
        {"/socket.io/?EIO=3&transport=websocket", true},
        {"/socket.io/?transport=websocket&EIO=3&t=abc", true},
        {"/socket.io?EIO=3&transport=websocket", true},
        {"/socket.io/?EIO=4&transport=websocket", false},
        {"/socket.io/?EIO=3&transport=polling", false},
        {"/socket.io/?EIO=3", false},
        {"/socket.io/", false},
        {"/other/?EIO=3&transport=websocket", false},
        {"/", false},
        {"", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.target);
        std::string problem;
        EXPECT_EQ(SocketProtocol::IsGameTarget(row.target, &problem), row.game);
        EXPECT_EQ(problem.empty(), row.game);
    }
}

TEST(SocketProtocol, TheCredentialIsReadFromTheQueryOnly)
{
    // The name must match whole, so mytoken isn't token; the first of two wins; the value ends at
    // & or #. A parameter that is absent, has no = or is empty gives the same empty string.
    const struct {
        const char* target;
        const char* token;
    } rows[] = {
        {"/socket.io/?EIO=3&transport=websocket&token=a.1.b", "a.1.b"},
        {"/socket.io/?token=a.1.b&EIO=3&transport=websocket", "a.1.b"},
        {"/socket.io/?EIO=3&transport=websocket", ""},
        {"/socket.io/?EIO=3&mytoken=x&transport=websocket", ""},
        {"/socket.io/?EIO=3&token&transport=websocket", ""},
        {"/socket.io/?EIO=3&token=&transport=websocket", ""},
        {"/socket.io/?token=first&token=second", "first"},
        {"/socket.io/?EIO=3&token=a.1.b#token=c", "a.1.b"},
        {"/socket.io/token=a.1.b", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.target);
        EXPECT_EQ(SocketProtocol::QueryValue(row.target, "token"), row.token);
    }
}

} // namespace
} // namespace Backend
