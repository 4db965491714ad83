// libFuzzer target: the game socket's credential reader, which takes the
// "token" of every upgrade request before anything else of the connection
// is read. Whatever the bytes, it answers a verdict, and only a token that
// was minted with the key reads as valid.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "backend/SocketCredentials.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Backend::SocketCredentials credentials = Backend::SocketCredentials::WithKey(std::string(32, 'f'));
    const std::string_view token(reinterpret_cast<const char*>(data), size);
    const auto verdict = credentials.Verify(token, 1'700'000'000'000);
    if (verdict.check == Backend::CredentialCheck::Valid &&
        credentials.Mint(verdict.userId, verdict.expiresAtMs - 1000, 1) != token)
        std::abort();
    return 0;
}
