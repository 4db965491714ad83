// libFuzzer target: the Engine.IO / Socket.IO packet decoder, fed the text of
// one WebSocket frame as a server could send it. Beyond "no crash, no UB",
// it checks that an accepted packet encodes to text that decodes back to the
// same packet (the encoder's canonical form).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/net/SocketIOPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto packet = Engine::Sio::Decode(text);
    if (!packet)
        return 0;
    const auto again = Engine::Sio::Decode(Engine::Sio::Encode(*packet));
    if (!again || !(*again == *packet))
        std::abort();
    return 0;
}
