/*
 * Converts between Packet values and their wire text. Decode checks the engine digit and hands
 * Message packets to DecodeMessage, which moves one position through the optional parts in wire
 * order: attachment count, namespace, id, then the payload as whatever is left. Encode writes the
 * same parts in the same order, so the two must change together. The revision functions find the
 * EIO parameter by plain text comparison, without decoding escapes.
 */
#include "engine/net/SocketIOPacket.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <limits>
#include <utility>

namespace Engine::Sio {

namespace {

constexpr char kMaxEngineDigit = '6';
constexpr char kMaxSocketDigit = '6';

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsBinary(SocketType type) { return type == SocketType::BinaryEvent || type == SocketType::BinaryAck; }

char Digit(uint8_t value) { return static_cast<char>('0' + value); }

void AppendNumber(std::string& out, uint64_t value)
{
    // The largest uint64_t has 20 decimal digits, so 24 characters hold any value and the result
    // needs no error check.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

std::optional<Packet> Fail(std::string* error, const char* text)
{
    if (error)
        *error = text;
    return std::nullopt;
}

// Reads the run of digits at `pos` as a non-negative int64. Returns false on
// overflow; leaves `pos` after the digits and `value` empty when none.
bool ReadNumber(std::string_view text, size_t& pos, std::optional<int64_t>& value)
{
    size_t end = pos;
    while (end < text.size() && IsDigit(text[end]))
        ++end;
    if (end == pos)
        return true;
    int64_t number = 0;
    // Fails for a run above 9223372036854775807; `pos` and `value` are then left as they were.
    auto result = std::from_chars(text.data() + pos, text.data() + end, number);
    if (result.ec != std::errc{})
        return false;
    value = number;
    pos = end;
    return true;
}

// Everything after the engine digit of a Message packet.
std::optional<Packet> DecodeMessage(Packet packet, std::string_view rest, std::string* error)
{
    // Text without a leading digit stays a plain message: "4hello" gives json "hello" and no
    // socketType, which Encode turns back into "4hello".
    if (rest.empty() || !IsDigit(rest[0])) {
        packet.json.assign(rest);
        return packet;
    }
    if (rest[0] > kMaxSocketDigit)
        return Fail(error, "unknown socket packet type");
    auto type = static_cast<SocketType>(rest[0] - '0');
    packet.socketType = type;
    size_t pos = 1;

    if (IsBinary(type)) {
        std::optional<int64_t> count;
        // For "451-[...]" `rest` is "51-[...]": the count is 1 and `pos` stops on the dash at
        // index 2, which is then skipped.
        if (!ReadNumber(rest, pos, count) || !count || pos >= rest.size() || rest[pos] != '-')
            return Fail(error, "binary packet without its attachment count");
        if (*count > std::numeric_limits<uint32_t>::max())
            return Fail(error, "attachment count overflows");
        packet.attachments = static_cast<uint32_t>(*count);
        ++pos;
    }

    if (pos < rest.size() && rest[pos] == '/') {
        size_t comma = rest.find(',', pos);
        if (comma == std::string_view::npos)
            return Fail(error, "namespace without its comma");
        // In "42/chat,7[...]" this yields "/chat" and leaves `pos` on the 7, which is read next as
        // the id.
        packet.nsp.assign(rest.substr(pos, comma - pos));
        pos = comma + 1;
    }

    // Digits here are taken as an id before anything is taken as payload, so "427" decodes to id 7
    // with empty json.
    if (!ReadNumber(rest, pos, packet.id))
        return Fail(error, "acknowledgement id overflows");
    packet.json.assign(rest.substr(pos));
    return packet;
}

} // namespace

std::string Encode(const Packet& packet)
{
    std::string out;
    out.reserve(packet.json.size() + packet.nsp.size() + 24);
    out += Digit(static_cast<uint8_t>(packet.engineType));
    if (packet.engineType != EngineType::Message || !packet.socketType) {
        out += packet.json;
        return out;
    }

    const SocketType type = *packet.socketType;
    out += Digit(static_cast<uint8_t>(type));
    if (IsBinary(type)) {
        AppendNumber(out, packet.attachments);
        out += '-';
    }
    // A payload that starts with '/' right after the type would read back
    // as a namespace, so the default namespace is then written out.
    const bool hasId = packet.id && *packet.id >= 0;
    assert(!packet.id || hasId);
    // An event with json "/x" and no id is written as "42/,/x". With an id the digits stand
    // between, so the '/' cannot be taken for a namespace.
    const bool payloadLooksLikeNamespace = !hasId && !packet.json.empty() && packet.json[0] == '/';
    const bool defaultNamespace = packet.nsp.empty() || packet.nsp == "/";
    if (!defaultNamespace || payloadLooksLikeNamespace) {
        out += defaultNamespace ? std::string_view("/") : std::string_view(packet.nsp);
        out += ',';
    }
    if (hasId)
        AppendNumber(out, static_cast<uint64_t>(*packet.id));
    out += packet.json;
    return out;
}

std::optional<Packet> Decode(std::string_view text, std::string* error)
{
    if (text.empty())
        return Fail(error, "empty packet");
    if (!IsDigit(text[0]) || text[0] > kMaxEngineDigit)
        return Fail(error, "unknown engine packet type");

    Packet packet;
    packet.engineType = static_cast<EngineType>(text[0] - '0');
    std::string_view rest = text.substr(1);
    if (packet.engineType != EngineType::Message) {
        packet.json.assign(rest);
        return packet;
    }
    return DecodeMessage(std::move(packet), rest, error);
}

std::optional<std::string> RequestedRevision(std::string_view url)
{
    const size_t query = url.find('?');
    if (query == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = url.substr(query + 1);
    // Without a '#' find returns npos, and substr then keeps the whole text.
    rest = rest.substr(0, rest.find('#'));
    std::optional<std::string> revision;
    while (!rest.empty()) {
        const size_t end = rest.find('&');
        const std::string_view pair = rest.substr(0, end);
        // Of repeated parameters, one that is not "3" is the one that counts:
        // a server may read any of them.
        if (pair == "EIO" || pair.starts_with("EIO=")) {
            // A bare "EIO" has three characters; min keeps the offset in range and gives an empty
            // value, which SpeaksRevision3 refuses.
            const std::string value(pair.substr(std::min<size_t>(pair.size(), 4)));
            // Only a "3" can be replaced, so "EIO=3&EIO=4" and "EIO=4&EIO=3" both give "4".
            if (!revision || *revision == "3")
                revision = value;
        }
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return revision;
}

bool SpeaksRevision3(std::string_view url)
{
    const auto revision = RequestedRevision(url);
    return !revision || *revision == "3";
}

} // namespace Engine::Sio
