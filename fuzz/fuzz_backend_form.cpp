// libFuzzer target: the backend's form reader, which takes every request body
// the account and web services receive. The first byte picks the body type
// (URL-encoded, multipart with a fixed boundary, or a content type read from
// the input itself) so that all three paths see arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "backend/FormData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
    case 0: static_cast<void>(Backend::FormData::Parse("application/x-www-form-urlencoded", rest)); break;
    case 1: static_cast<void>(Backend::FormData::Parse("multipart/form-data; boundary=XyZ", rest)); break;
    default: {
        // "<content type>\n<body>"
        const auto newline = rest.find('\n');
        if (newline == std::string_view::npos)
            return 0;
        static_cast<void>(Backend::FormData::Parse(rest.substr(0, newline), rest.substr(newline + 1)));
        break;
    }
    }
    return 0;
}
