// libFuzzer target: the session data file as the lobby reads it from the
// data folder. The bytes are the file; its entries are read and each stored
// second field is classified and checked the way a sign-in checks it
// (verifiers only for their form: a full Argon2id run per input would starve
// the fuzzer, and its parameters come from libsodium's own parser).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/Log.h"
#include "lobby/PasswordVerifier.h"
#include "lobby/SessionFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Engine::Log::SetSink(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t skipped = 0;
    const auto entries = SessionFile::Read(text, &skipped);
    if (!entries)
        return 0;
    for (const auto& entry : *entries) {
        if (!LobbyScripts::PasswordVerifier::IsVerifier(entry.verifier))
            static_cast<void>(LobbyScripts::PasswordVerifier::MatchesLegacy(entry.verifier, entry.account));
    }
    return 0;
}
