/*
 * Turns a password into a salted Argon2id text that can be stored, and checks a typed password
 * against such a text or against an older entry holding the password itself. IsVerifier tells the
 * two kinds of entry apart, and each kind has its own check. Creating and checking both start
 * libsodium first and give an empty text or false when it cannot start.
 */
#include "lobby/PasswordVerifier.h"

#include <algorithm>
#include <array>

#include <sodium.h>

#include "engine/base/Log.h"

namespace LobbyScripts {

namespace {

constexpr std::string_view kPrefix = "$argon2id$";

bool Ready()
{
    // sodium_init is idempotent and thread-safe; -1 means no usable RNG.
    return sodium_init() >= 0;
}

// libsodium's own form: the parameter list is comma-separated.
std::string ToStored(std::string text)
{
    // A parameter list such as m=65536,t=2,p=1 becomes m=65536;t=2;p=1. The base64 salt and hash
    // contain neither character, so FromStored can undo the swap exactly.
    std::replace(text.begin(), text.end(), ',', ';');
    return text;
}

std::string FromStored(std::string_view text)
{
    std::string sodiumForm(text);
    std::replace(sodiumForm.begin(), sodiumForm.end(), ';', ',');
    return sodiumForm;
}

std::array<unsigned char, crypto_generichash_BYTES> Digest(std::string_view text)
{
    std::array<unsigned char, crypto_generichash_BYTES> digest{};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                       nullptr, 0);
    return digest;
}

} // namespace

std::string PasswordVerifier::Create(std::string_view password)
{
    if (!Ready()) {
        Engine::Log::Line("PasswordVerifier: libsodium could not start");
        return {};
    }
    std::array<char, crypto_pwhash_STRBYTES> out{};
    if (crypto_pwhash_str(out.data(), password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        Engine::Log::Line("PasswordVerifier: out of memory while hashing");
        return {};
    }
    // The text in the buffer is zero-terminated, so the string ends there and the padding behind
    // it is dropped.
    return ToStored(std::string(out.data()));
}

bool PasswordVerifier::IsVerifier(std::string_view stored) { return stored.starts_with(kPrefix); }

bool PasswordVerifier::Matches(std::string_view verifier, std::string_view password)
{
    // A valid text leaves room for its terminator within crypto_pwhash_STRBYTES, so one that fills
    // or exceeds that size is refused before any hashing.
    if (!IsVerifier(verifier) || verifier.size() >= crypto_pwhash_STRBYTES || !Ready())
        return false;
    std::string sodiumForm = FromStored(verifier);
    return crypto_pwhash_str_verify(sodiumForm.c_str(), password.data(), password.size()) == 0;
}

bool PasswordVerifier::MatchesLegacy(std::string_view stored, std::string_view password)
{
    if (!Ready())
        return false;
    // Digests of equal length, so neither the length nor the first
    // differing byte shows in the time taken.
    auto a = Digest(stored);
    auto b = Digest(password);
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace LobbyScripts
