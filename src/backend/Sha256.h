#pragma once
// SHA-256 through libsodium, for the draw commitments. Pure; any thread.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Backend::Sha256 {

// The digest of the bytes of `text`.
std::array<uint8_t, 32> Digest(std::string_view text);
// The digest as 64 lower-case hex digits (what `sha256sum` prints).
std::string Hex(std::string_view text);

} // namespace Backend::Sha256
