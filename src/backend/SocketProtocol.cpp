/*
 * Turns client text frames into a FrameAction and builds the server's own frames, keeping no state
 * between calls. Receive decodes a frame and sorts it by Engine.IO type; messages go on to
 * ReadMessage, which sorts by Socket.IO type, and events to ReadEvent, which unpacks the name and
 * payload. Input that does not fit comes back as a Malformed action with a reason. The frame
 * builders fill a packet and leave the spelling to Sio::Encode. Two further functions read the
 * target of the upgrade request.
 */
#include "backend/SocketProtocol.h"

#include <boost/json/array.hpp>

#include "backend/Validation.h"
#include "engine/json/Json.h"
#include "engine/net/SocketIOPacket.h"

namespace Backend {

namespace {

namespace Sio = Engine::Sio;

FrameAction Malformed(std::string problem)
{
    FrameAction action;
    action.kind = FrameKind::Malformed;
    action.problem = std::move(problem);
    return action;
}

// A client may send its record as an object or, as some clients do, as the
// text of one; both mean the same payload.
std::optional<boost::json::object> PayloadObject(const boost::json::value& argument)
{
    if (argument.is_object())
        return argument.get_object();
    if (!argument.is_string())
        return std::nullopt;
    // Unwraps one level only: the string {"a":1} gives the object, while a string that holds
    // another string is refused.
    auto inner = Engine::Json::Parse(std::string_view(argument.get_string()));
    if (!inner || !inner->is_object())
        return std::nullopt;
    return inner->get_object();
}

FrameAction ReadEvent(const Sio::Packet& packet)
{
    auto arguments = Engine::Json::Parse(packet.json);
    // For the frame 42["bet",{"x":1}] the array has the name at index 0 and the payload at index
    // 1.
    if (!arguments || !arguments->is_array())
        return Malformed("event arguments are not a JSON array");
    const auto& array = arguments->get_array();
    if (array.empty() || !array[0].is_string())
        return Malformed("event without a name");
    if (array.size() > 2)
        return Malformed("event with more than one argument");
    FrameAction action;
    action.kind = FrameKind::Event;
    action.event.name = std::string(array[0].get_string());
    // Carried along so that the answer can go out through AckFrame under the same id.
    action.event.ackId = packet.id;
    // A null argument counts as none, so ["bet",null] and ["bet"] both leave hasPayload false. An
    // empty object sets it to true.
    if (array.size() == 2 && !array[1].is_null()) {
        auto payload = PayloadObject(array[1]);
        // The name is the client's own text, so it passes through Printable before it becomes part
        // of the problem that gets logged.
        if (!payload)
            return Malformed("event \"" + Validation::Printable(action.event.name) +
                             "\" with a payload that is not an object");
        action.event.payload = std::move(*payload);
        action.event.hasPayload = true;
    }
    return action;
}

FrameAction ReadMessage(const Sio::Packet& packet)
{
    // Must come first, as the switch below dereferences the type.
    if (!packet.socketType)
        return Malformed("message without a Socket.IO packet");
    // Tested before the type, so even a connect to another namespace is answered as Malformed and
    // not ignored.
    if (packet.nsp != "/")
        return Malformed("namespace " + Validation::Printable(packet.nsp) + " does not exist");
    switch (*packet.socketType) {
    // Nothing is left to do for "/", which the server opens by itself with ConnectFrame.
    case Sio::SocketType::Connect: return FrameAction{};
    case Sio::SocketType::Disconnect: return FrameAction{FrameKind::Close, {}, {}, {}};
    case Sio::SocketType::Event: return ReadEvent(packet);
    case Sio::SocketType::Ack:
        // The server never asks for acknowledgements, so none is awaited.
        return Malformed("unexpected acknowledgement");
    default: return Malformed("Socket.IO packet type not supported");
    }
}

} // namespace

std::string SocketProtocol::OpenFrame(std::string_view sid, int pingIntervalMs, int pingTimeoutMs)
{
    boost::json::object open;
    open["sid"] = sid;
    // Empty because the client is already on a WebSocket and has no further transport to move to.
    open["upgrades"] = boost::json::array();
    open["pingInterval"] = pingIntervalMs;
    open["pingTimeout"] = pingTimeoutMs;
    return Sio::Encode(
        Sio::Packet{Sio::EngineType::Open, std::nullopt, "/", std::nullopt, Engine::Json::Serialize(open), 0});
}

std::string SocketProtocol::ConnectFrame()
{
    return Sio::Encode(Sio::Packet{Sio::EngineType::Message, Sio::SocketType::Connect, "/", std::nullopt, {}, 0});
}

std::string SocketProtocol::EventFrame(std::string_view name, const boost::json::value& payload)
{
    boost::json::array arguments;
    arguments.emplace_back(name);
    // A null payload adds no argument, so the client receives ["name"] and not ["name",null].
    if (!payload.is_null())
        arguments.push_back(payload);
    return Sio::Encode(Sio::Packet{Sio::EngineType::Message, Sio::SocketType::Event, "/", std::nullopt,
                                   Engine::Json::Serialize(arguments), 0});
}

std::string SocketProtocol::AckFrame(int64_t id, const boost::json::value& argument)
{
    boost::json::array arguments;
    // Unlike in EventFrame, a null argument is kept: id 7 gives 437[null], and {"ok":true} gives
    // 437[{"ok":true}].
    arguments.push_back(argument);
    return Sio::Encode(
        Sio::Packet{Sio::EngineType::Message, Sio::SocketType::Ack, "/", id, Engine::Json::Serialize(arguments), 0});
}

FrameAction SocketProtocol::Receive(std::string_view text)
{
    std::string error;
    auto packet = Sio::Decode(text, &error);
    if (!packet)
        return Malformed(error);
    switch (packet->engineType) {
    case Sio::EngineType::Ping:
        // The pong echoes the ping's data ("2probe" -> "3probe").
        return FrameAction{FrameKind::Ping, "3" + packet->json, {}, {}};
    case Sio::EngineType::Pong:
    case Sio::EngineType::Noop: return FrameAction{};
    case Sio::EngineType::Close: return FrameAction{FrameKind::Close, {}, {}, {}};
    case Sio::EngineType::Message: return ReadMessage(*packet);
    // An Open packet ends up here too, since that one is for the server to send.
    default: return Malformed("Engine.IO packet type not taken on a WebSocket");
    }
}

bool SocketProtocol::IsGameTarget(std::string_view target, std::string* problem)
{
    auto fail = [problem](const char* why) {
        if (problem)
            *problem = why;
        return false;
    };
    const size_t question = target.find('?');
    // Without a question mark the position is npos, and substr then yields the whole target.
    const std::string_view path = target.substr(0, question);
    if (path != "/socket.io/" && path != "/socket.io")
        return fail("unknown path");
    const std::string_view query =
        question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
    bool revision3 = false;
    bool websocket = false;
    size_t pos = 0;
    // At the last pair end is query.size(), so pos becomes one more than that and the loop ends.
    // For "EIO=3&transport=websocket" (25 characters) pos runs 0, 6, 26. An empty query skips the
    // loop.
    while (pos <= query.size() && !query.empty()) {
        size_t end = query.find('&', pos);
        if (end == std::string_view::npos)
            end = query.size();
        const std::string_view pair = query.substr(pos, end - pos);
        // Whole pairs are compared, so "EIO=30" does not match. Each flag stays set once found,
        // which lets the two come in either order.
        revision3 = revision3 || pair == "EIO=3";
        websocket = websocket || pair == "transport=websocket";
        pos = end + 1;
    }
    if (!revision3)
        return fail("unsupported protocol version");
    if (!websocket)
        return fail("transport unknown");
    return true;
}

// The result is a view into target and must not outlive the text behind it. A key with an empty
// value, as in "token=", cannot be told from an absent one.
std::string_view SocketProtocol::QueryValue(std::string_view target, std::string_view key)
{
    const size_t question = target.find('?');
    if (question == std::string_view::npos)
        return {};
    std::string_view query = target.substr(question + 1);
    // Drops a fragment, which would otherwise stick to the last value.
    query = query.substr(0, query.find('#'));
    while (!query.empty()) {
        const size_t end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        // The character right after the key must be '=', so looking for "token" passes over
        // "tokens=1". The size test comes first because it keeps that index within the pair.
        if (pair.size() > key.size() && pair.substr(0, key.size()) == key && pair[key.size()] == '=')
            return pair.substr(key.size() + 1);
        if (end == std::string_view::npos)
            break;
        query = query.substr(end + 1);
    }
    return {};
}

} // namespace Backend
