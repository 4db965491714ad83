#pragma once
// The game socket's player credential: a signed, expiring token that says
// "this connection plays as user U until time T". A host application puts
// it into the socket URL it hands the client (`…&token=TOKEN`), so the
// client, which uses that URL unchanged, carries it on every connect.
//
//   TOKEN = base64url(U) "." T "." base64url(HMAC-SHA256(key, "zorel-socket\n" U "\n" T))
//
// U is the game's user id (the `userId` of "RegisterPlayer" and of bets), T
// the expiry in whole seconds since the Unix epoch, base64url without
// padding, so the token needs no escaping in a URL. The key is 32 random
// bytes in a file of the data folder (mode 0600), made at first start;
// deleting it invalidates every token handed out. Thread-safe (immutable
// after Open).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Backend {

enum class CredentialCheck {
    Valid,
    // Not in the token's form (or too long): never minted here.
    Malformed,
    // In the form, but the signature is not ours.
    Forged,
    Expired,
};

struct CredentialVerdict {
    CredentialCheck check = CredentialCheck::Malformed;
    // The player it names, when valid.
    std::string userId;
    // Its expiry, milliseconds since the Unix epoch, when valid.
    int64_t expiresAtMs = 0;
};

class SocketCredentials {
public:
    // The query parameter of the game socket's URL that carries the token.
    static constexpr const char* kQueryParameter = "token";
    // How long a minted token stays valid unless told otherwise.
    static constexpr int64_t kDefaultLifetimeSeconds = 24 * 60 * 60;
    // Longer than any token minted here; longer input is refused unread.
    static constexpr size_t kMaxTokenLength = 512;

    // Loads the signing key from `keyFile`, creating it (mode 0600) when
    // absent or damaged. None (and `error` set) when it cannot.
    static std::optional<SocketCredentials> Open(const std::string& keyFile, std::string* error = nullptr);
    // With a given key (tests).
    static SocketCredentials WithKey(std::string key);
    // The same key signing for another purpose: the purpose text leads
    // what the signature covers ("zorel-socket" here), so a token minted
    // for one purpose never verifies for another.
    SocketCredentials ForPurpose(std::string purpose) const;

    // A token for `userId` (1..64 bytes) that expires `lifetimeSeconds`
    // after `nowMs`.
    std::string Mint(std::string_view userId, int64_t nowMs, int64_t lifetimeSeconds = kDefaultLifetimeSeconds) const;
    // What `token` says at `nowMs`. Never throws.
    CredentialVerdict Verify(std::string_view token, int64_t nowMs) const;

    // Text for log lines and refusals: "expired", "not signed by this server", ...
    static const char* Describe(CredentialCheck check);

private:
    std::string key;
    std::string purpose = "zorel-socket";
};

} // namespace Backend
