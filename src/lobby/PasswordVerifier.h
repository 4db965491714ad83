#pragma once
// Password verifiers for the sign-ins remembered on the device: Argon2id
// (libsodium) with a random salt, in libsodium's text form with its commas
// turned into ';' so that a verifier fits a comma-separated entry and reads
// back unchanged. Comparisons take the same time whatever the password.
// Any thread (libsodium is initialised on first use).

#include <string>
#include <string_view>

namespace LobbyScripts {

class PasswordVerifier {
public:
    // A new verifier for `password`; empty (after a log line) when the
    // hashing could not get its memory.
    static std::string Create(std::string_view password);
    // True for text in verifier form; anything else is an older entry that
    // still holds the password itself.
    static bool IsVerifier(std::string_view stored);
    // True when `password` matches `verifier` (false for a malformed one).
    static bool Matches(std::string_view verifier, std::string_view password);
    // An older entry: true when `stored` is the password itself, compared
    // in constant time.
    static bool MatchesLegacy(std::string_view stored, std::string_view password);
};

} // namespace LobbyScripts
