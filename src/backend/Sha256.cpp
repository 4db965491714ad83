/*
 * Hashes text with libsodium's one-shot SHA-256; Hex spells out the bytes that Digest returns.
 */
#include "backend/Sha256.h"

#include <sodium.h>

#include "backend/Random.h"

namespace Backend::Sha256 {

std::array<uint8_t, 32> Digest(std::string_view text)
{
    static_assert(crypto_hash_sha256_BYTES == 32);
    Random::Init();
    std::array<uint8_t, 32> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(text.data()), text.size());
    return digest;
}

std::string Hex(std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(64);
    // High nibble first: the byte 0xa3 gives 'a' (0xa3 >> 4 is 10), then '3'.
    for (uint8_t byte : Digest(text)) {
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0f];
    }
    return out;
}

} // namespace Backend::Sha256
