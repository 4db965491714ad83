// libFuzzer target: what the socket component does with one frame from the
// server. The frame is decoded; an event's arguments go through the event
// parser and its payload through every reader of a server record; an
// acknowledgement's arguments through the acknowledgement reader. The raw
// input is also given to the parser directly, so that its JSON handling is
// reached without a valid packet header.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/json/Json.h"
#include "engine/net/SocketIOEventParser.h"
#include "engine/net/SocketIOPacket.h"
#include "net/socket/GameRecords.h"
#include "net/socket/Utility.h"

namespace {

using Engine::Json::ReadMode;
using Zorel::Utility::Utility;

void ReadPayload(const boost::json::value& payload)
{
    static_cast<void>(Engine::Json::Read<Zorel::UI::CurrentTimer>(payload, ReadMode::Plain));
    static_cast<void>(Utility::GetObjectOfType<Zorel::Gameplay::InitialData>(payload));
    static_cast<void>(Engine::Json::Read<Zorel::Gameplay::Root>(payload, ReadMode::Plain));
    static_cast<void>(Engine::Json::Read<Zorel::UI::Zorel_UiHandler_bet_recieve_data>(payload, ReadMode::General));
    static_cast<void>(Engine::Json::Read<Zorel::ServerStuff::Zorel_ServerResponse_RootWin>(payload, ReadMode::Plain));
    static_cast<void>(Engine::Json::Read<::Root>(payload, ReadMode::Plain));
}

void ParseEvent(std::string_view arguments)
{
    auto event = Engine::Sio::ParseEvent(arguments);
    if (!event)
        return;
    // The parser promises a name and, at most, one object.
    if (event->data)
        ReadPayload(boost::json::value(*event->data));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Readers log their failures; the fuzzer needs no stream of lines.
    Engine::Log::SetSink(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ParseEvent(text);
    const auto packet = Engine::Sio::Decode(text);
    if (!packet || !packet->socketType)
        return 0;
    if (*packet->socketType == Engine::Sio::SocketType::Event)
        ParseEvent(packet->json);
    if (*packet->socketType == Engine::Sio::SocketType::Ack)
        static_cast<void>(
            Utility::ReadAcknowledgement<Zorel::Gameplay::RootDailyUsers>(std::string_view(packet->json)));
    return 0;
}
