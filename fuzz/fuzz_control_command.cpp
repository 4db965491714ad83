// libFuzzer target: the control channel's command reader, which takes every
// line a test tool or a person writes on the client's standard input.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "frontend/headless/ControlCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const auto parsed = Frontend::ParseControlCommand(line);
    // A line yields a command or a reason, never both and never neither.
    if (parsed.command.has_value() == !parsed.error.empty())
        __builtin_trap();
    return 0;
}
