#pragma once
// Engine.IO (revision 3) and Socket.IO text packets, as they travel in one
// WebSocket text frame:
//
//   <engine type digit>[<socket type digit>[<namespace>,][<ack id>][<json>]]
//
// e.g. "2" (ping), "3" (pong), "0{...}" (open), "40" (connect "/"),
// "41" (disconnect "/"), "42[\"ev\",{...}]" (event), "4217[\"ev\"]" (event
// expecting ack 17), "4317[...]" (ack 17), "42/chat,[...]" (event on /chat).
// Pure functions; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Engine::Sio {

enum class EngineType : uint8_t { Open = 0, Close = 1, Ping = 2, Pong = 3, Message = 4, Upgrade = 5, Noop = 6 };
enum class SocketType : uint8_t {
    Connect = 0,
    Disconnect = 1,
    Event = 2,
    Ack = 3,
    Error = 4,
    BinaryEvent = 5,
    BinaryAck = 6
};

struct Packet {
    EngineType engineType = EngineType::Message;
    // Present for Message packets that carry a Socket.IO packet.
    std::optional<SocketType> socketType;
    // Socket.IO namespace; written only when it is not "/".
    std::string nsp = "/";
    // Acknowledgement id of an event that expects one, or of an ack.
    std::optional<int64_t> id;
    // The JSON text that follows, unchanged (the argument array of an event
    // or ack, the handshake object of an open packet); empty when none.
    // For a Message packet without a socket type, the raw message text.
    std::string json;
    // Number of binary attachments of a BinaryEvent or BinaryAck, written
    // as "<n>-" after the socket type digit; unused by the other types.
    uint32_t attachments = 0;

    friend bool operator==(const Packet&, const Packet&) = default;
};

// Encodes a packet as wire text. `id`, when present, must not be negative
// (a negative id is a programmer error and is left out).
std::string Encode(const Packet& packet);

// Decodes wire text. Returns no packet (and sets `error` when given) for
// text that is not a packet: empty text, an unknown type digit, a namespace
// without its comma, an ack id that overflows. Decode never throws, and
// Decode(Encode(*Decode(x))) equals Decode(x): the encoded form is canonical.
std::optional<Packet> Decode(std::string_view text, std::string* error = nullptr);

// The Engine.IO revision a socket URL asks the server for: the value of its
// "EIO" query parameter ("3", "4"), or nothing when the URL names none. A
// server answers in the revision asked for, and this codec speaks
// revision 3 only.
std::optional<std::string> RequestedRevision(std::string_view url);
// A URL this client can talk through: no "EIO" parameter, or "EIO=3".
bool SpeaksRevision3(std::string_view url);

} // namespace Engine::Sio
