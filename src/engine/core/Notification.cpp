#include "engine/core/Notification.h"

namespace Engine::detail {

uint64_t NextCallbackSerial()
{
    // Atomic although callbacks are made on the main thread: a lambda
    // callback may be built on a network thread and posted.
    static std::atomic<uint64_t> serial{0};
    return ++serial;
}

} // namespace Engine::detail
