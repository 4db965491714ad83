#pragma once
// Process-wide HTTP helpers: percent-encoding and the extra trusted CA.

#include <string>
#include <string_view>

namespace Engine::Http {

// Percent-encodes every byte except the unreserved characters A-Z a-z 0-9
// - _ . ~ (space becomes %20, hex digits upper case). Any thread.
std::string Escape(std::string_view text);

// Trusts the PEM certificates in `path` in addition to the system store for
// every transfer started afterwards (peer and host verification stay on).
// An empty path goes back to the system store alone. False (and `error`
// set) when the file cannot be read or holds no certificate; the setting is
// then unchanged. Any thread.
bool SetExtraCaFile(const std::string& path, std::string* error = nullptr);

// The PEM text transfers verify against: the system bundle followed by the
// extra CA, or empty when no extra CA is set. Any thread.
std::string TrustedCaBundle();

} // namespace Engine::Http
