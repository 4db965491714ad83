/*
 * Checks the text form of packets in both directions: a table of canonical texts is decoded and
 * encoded back, then non-canonical, namespace and malformed inputs get a test of their own. Two
 * small builders fill the expected packets, and PrintTo lets GoogleTest show a mismatch field by
 * field instead of as raw bytes. The last test covers a separate concern, how the EIO query
 * parameter of a URL is read.
 */
#include "engine/net/SocketIOPacket.h"

#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace Engine::Sio {

// For readable failures.
void PrintTo(const Packet& p, std::ostream* stream)
{
    // GoogleTest finds this overload by argument-dependent lookup, so the function must stay in
    // the namespace of Packet and not move into the anonymous one below. The enums are cast to int
    // to print as numbers, and "-" marks an absent optional, which keeps a missing id apart from
    // id 0.
    std::ostream& out = *stream;
    out << "{engine " << int(p.engineType) << ", socket ";
    if (p.socketType)
        out << int(*p.socketType);
    else
        out << "-";
    out << ", nsp " << p.nsp << ", id ";
    if (p.id)
        out << *p.id;
    else
        out << "-";
    out << ", attachments " << p.attachments << ", json " << p.json << "}";
}

namespace {

// Leaves socketType unset, which is how a packet without a socket layer is told apart: "4hello" is
// a Message whose json is "hello".
Packet EnginePacket(EngineType type, std::string json = {})
{
    Packet p;
    p.engineType = type;
    p.json = std::move(json);
    return p;
}

// Does not set engineType, so it relies on Packet's default. That default has to be Message,
// because the texts these packets are compared with begin with 4.
Packet SocketPacket(SocketType type, std::string json = {}, std::optional<int64_t> id = {}, std::string nsp = "/",
                    uint32_t attachments = 0)
{
    Packet p;
    p.socketType = type;
    p.json = std::move(json);
    p.id = id;
    p.nsp = std::move(nsp);
    p.attachments = attachments;
    return p;
}

// One text and the packet it stands for, used in both directions by the same test.
struct WireCase {
    const char* text;
    Packet packet;
};

// Every form the client and the servers exchange, written canonically, so
// each row must decode to its packet and encode back to its text.
const WireCase kWireCases[] = {
    {R"(0{"sid":"abc","upgrades":[],"pingInterval":25000,"pingTimeout":60000})",
     EnginePacket(EngineType::Open, R"({"sid":"abc","upgrades":[],"pingInterval":25000,"pingTimeout":60000})")},
    {"1", EnginePacket(EngineType::Close)},
    {"2", EnginePacket(EngineType::Ping)},
    {"2probe", EnginePacket(EngineType::Ping, "probe")},
    {"3", EnginePacket(EngineType::Pong)},
    {"3probe", EnginePacket(EngineType::Pong, "probe")},
    {"5", EnginePacket(EngineType::Upgrade)},
    {"6", EnginePacket(EngineType::Noop)},
    {"4", EnginePacket(EngineType::Message)},
    {"4hello", EnginePacket(EngineType::Message, "hello")},
    {"40", SocketPacket(SocketType::Connect)},
    {"41", SocketPacket(SocketType::Disconnect)},
    {R"(42["ev"])", SocketPacket(SocketType::Event, R"(["ev"])")},
    {R"(42["ev",{"a":1}])", SocketPacket(SocketType::Event, R"(["ev",{"a":1}])")},
    {R"(421["ev"])", SocketPacket(SocketType::Event, R"(["ev"])", 1)},
    {R"(4217["ev",{}])", SocketPacket(SocketType::Event, R"(["ev",{}])", 17)},
    {R"(4317[{"ok":true}])", SocketPacket(SocketType::Ack, R"([{"ok":true}])", 17)},
    {"4317", SocketPacket(SocketType::Ack, "", 17)},
    {R"(44{"message":"no"})", SocketPacket(SocketType::Error, R"({"message":"no"})")},
    {"40/chat,", SocketPacket(SocketType::Connect, "", {}, "/chat")},
    {R"(42/chat,["ev"])", SocketPacket(SocketType::Event, R"(["ev"])", {}, "/chat")},
    {R"(42/chat,5["ev"])", SocketPacket(SocketType::Event, R"(["ev"])", 5, "/chat")},
    {R"(451-["ev",{"_placeholder":true,"num":0}])",
     SocketPacket(SocketType::BinaryEvent, R"(["ev",{"_placeholder":true,"num":0}])", {}, "/", 1)},
    {R"(4612-/x,3[{}])", SocketPacket(SocketType::BinaryAck, "[{}]", 3, "/x", 12)},
    {"429223372036854775807[]", SocketPacket(SocketType::Event, "[]", std::numeric_limits<int64_t>::max())},
    // A payload that begins with '/' keeps the default namespace written out,
    // or it would read back as a namespace.
    {"42/,/x,", SocketPacket(SocketType::Event, "/x,")},
};

TEST(SocketIOPacket, EveryWireFormDecodesAndEncodesBack)
{
    // The fields are read from left to right. In "4612-/x,3[{}]", 4 is the engine type, 6 the
    // socket type, 12 the attachment count ended by '-', /x the namespace ended by ',', 3 the ack
    // id and [{}] the payload.
    for (const auto& row : kWireCases) {
        SCOPED_TRACE(row.text);
        std::string error;
        auto decoded = Decode(row.text, &error);
        ASSERT_TRUE(decoded) << error;
        EXPECT_EQ(*decoded, row.packet);
        EXPECT_EQ(Encode(row.packet), row.text);
    }
}

TEST(SocketIOPacket, NonCanonicalFormsEncodeToTheirShortForm)
{
    // These texts are accepted but not written this way: the default namespace is dropped, and the
    // id 00017 is stored as the number 17, so its leading zeros are lost.
    const struct {
        const char* text;
        const char* canonical;
    } rows[] = {
        {R"(42/,["ev"])", R"(42["ev"])"},
        {R"(4200017["ev"])", R"(4217["ev"])"},
        {"41/,", "41"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        auto decoded = Decode(row.text);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(Encode(*decoded), row.canonical);
        // Decoding the short form must give the same packet again, so shortening loses no
        // information.
        EXPECT_EQ(Decode(Encode(*decoded)), decoded);
    }
}

TEST(SocketIOPacket, EncodeWritesNamespaceOnlyWhenNotDefault)
{
    // An empty namespace counts as the default one, just like "/". Another namespace ends with a
    // comma even when no payload follows.
    EXPECT_EQ(Encode(SocketPacket(SocketType::Event, "[]", {}, "")), "42[]");
    EXPECT_EQ(Encode(SocketPacket(SocketType::Event, "[]", {}, "/")), "42[]");
    EXPECT_EQ(Encode(SocketPacket(SocketType::Disconnect, "", {}, "/admin")), "41/admin,");
}

TEST(SocketIOPacket, MalformedTextIsRefusedWithAReason)
{
    // The first ack id here is one above the int64 maximum, the value that the wire table accepts,
    // so the two rows pin the limit from both sides.
    const char* rows[] = {
        "",                        // nothing
        "7",                       // engine type out of range
        "x",                       // not a digit
        "b4AAAA",                  // base64 binary of the polling transport
        "47",                      // socket type out of range
        R"(42/chat["ev"])",        // namespace without its comma
        "42/chat",                 // namespace up to the end
        "429223372036854775808[]", // ack id overflows int64
        "4399999999999999999999",  // ack overflows
        "45[]",                    // binary without attachment count
        "451[]",                   // binary count without '-'
        "4599999999999-[]",        // attachment count overflows
    };
    for (const char* text : rows) {
        SCOPED_TRACE(text);
        // A fresh string for each row, so that a reason left by an earlier row cannot satisfy the
        // check below.
        std::string error;
        EXPECT_FALSE(Decode(text, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(Decode(text)); // the error text is optional
    }
}

} // namespace
TEST(SocketIOPacket, TheRevisionAUrlAsksForIsItsEioParameter)
{
    struct Case {
        const char* url;
        // nullopt means that the URL has no EIO parameter, which differs from one with an empty
        // value: the first speaks revision 3, the second does not.
        std::optional<std::string> revision;
        bool speaks3;
    };
    // The rows fix the lookup rules: the last EIO wins when it is repeated, the name must match as
    // a whole (XEIO does not count), and anything after '#' is ignored.
    const Case cases[] = {
        {"ws://h:1/socket.io/?EIO=3&transport=websocket", "3", true},
        {"wss://h/socket.io/?transport=websocket&EIO=4", "4", false},
        {"ws://h/socket.io/?EIO=4", "4", false},
        {"ws://h/socket.io/?EIO=3&EIO=4", "4", false},
        {"ws://h/socket.io/?EIO=", "", false},
        {"ws://h/socket.io/?XEIO=4&transport=websocket", std::nullopt, true},
        {"ws://h/socket.io/?transport=websocket", std::nullopt, true},
        {"ws://h/socket.io/#EIO=4", std::nullopt, true},
        {"ws://h/socket.io/?a=1#EIO=4", std::nullopt, true},
        {"", std::nullopt, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Engine::Sio::RequestedRevision(c.url), c.revision) << c.url;
        EXPECT_EQ(Engine::Sio::SpeaksRevision3(c.url), c.speaks3) << c.url;
    }
}

} // namespace Engine::Sio
