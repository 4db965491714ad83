/*
 * Mints and checks signed, expiring tokens of the form user id, expiry, MAC, joined by dots. Open
 * loads or creates the key, and Mint and Verify both build the signed text through Signed, so the
 * two agree on what the MAC covers. Verify goes from form to signature to expiry and stops at the
 * first that fails, so its verdict names the earliest problem.
 */
#include "backend/SocketCredentials.h"

#include <algorithm>
#include <charconv>

#include <sodium.h>

#include "backend/Random.h"
#include "backend/SecureFile.h"

namespace Backend {

namespace {

// 64 bytes take 86 base64 characters, so the longest token Verify accepts is 86 + 1 + 12 + 1 + 43
// = 143 characters, well below kMaxTokenLength.
constexpr size_t kMaxUserId = 64;
// Twelve digits reach the year 33658: no expiry needs more.
constexpr size_t kMaxExpiryDigits = 12;
constexpr int kVariant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;

std::string Base64(std::string_view bytes)
{
    // The macro counts a terminating zero: 32 bytes need 43 characters, so it gives 44, and the
    // last one is cut off below.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), kVariant), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      kVariant);
    out.resize(out.size() - 1); // the terminating zero
    return out;
}

// Only the canonical text of some bytes: libsodium's decoder also takes
// other bytes as aliases of the alphabet and ignores stray low bits, and a
// token must have one spelling only.
std::optional<std::string> FromBase64(std::string_view text, size_t maxBytes)
{
    if (text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") !=
        std::string_view::npos)
        return std::nullopt;
    std::string out(maxBytes, '\0');
    size_t length = 0;
    const char* end = nullptr;
    // The call fails when the result would exceed maxBytes. Because an end pointer is passed, it
    // may succeed after stopping early, so the end is compared with the end of the text.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                          &length, &end, kVariant) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    out.resize(length);
    if (Base64(out) != text)
        return std::nullopt;
    return out;
}

// What the signature covers: the decoded user id and the expiry's text, so
// that no other reading of the same token verifies.
std::string Signed(std::string_view purpose, std::string_view userId, std::string_view expiry)
{
    std::string message(purpose);
    // A user id may itself contain a newline. The expiry cannot, since Verify takes it only when
    // the whole text parses as a number, so the last newline marks where the user id ends.
    message.append(1, '\n').append(userId).append(1, '\n').append(expiry);
    return message;
}

// The key's length is not passed: libsodium reads crypto_auth_hmacsha256_KEYBYTES bytes from it,
// so the key must be that long. Open and WithKey see to it.
std::string Mac(const std::string& key, const std::string& message)
{
    std::string mac(crypto_auth_hmacsha256_BYTES, '\0');
    crypto_auth_hmacsha256(reinterpret_cast<unsigned char*>(mac.data()),
                           reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                           reinterpret_cast<const unsigned char*>(key.data()));
    return mac;
}

} // namespace

std::optional<SocketCredentials> SocketCredentials::Open(const std::string& keyFile, std::string* error)
{
    // Has to come before randombytes_buf, which needs an initialised libsodium.
    if (!Random::Init()) {
        if (error)
            *error = "libsodium cannot be initialised";
        return std::nullopt;
    }
    auto key = SecureFile::Read(keyFile);
    // A key of the wrong size is replaced just like an absent one. Tokens signed with the previous
    // key then come out as Forged.
    if (!key || key->size() != crypto_auth_hmacsha256_KEYBYTES) {
        std::string fresh(crypto_auth_hmacsha256_KEYBYTES, '\0');
        randombytes_buf(fresh.data(), fresh.size());
        // Saved before it is used: a key that could not be stored would sign tokens that no longer
        // verify after a restart.
        if (!SecureFile::WritePrivate(keyFile, fresh, error))
            return std::nullopt;
        key = std::move(fresh);
    }
    return WithKey(std::move(*key));
}

SocketCredentials SocketCredentials::WithKey(std::string key)
{
    // HMAC-SHA256 takes a key of any length; ours are always full length.
    key.resize(crypto_auth_hmacsha256_KEYBYTES, '\0');
    SocketCredentials credentials;
    credentials.key = std::move(key);
    return credentials;
}

SocketCredentials SocketCredentials::ForPurpose(std::string purpose_) const
{
    // Changes a copy, so the object it is called on keeps its own purpose.
    SocketCredentials credentials = *this;
    credentials.purpose = std::move(purpose_);
    return credentials;
}

// The caller must keep to ids of 1 to 64 bytes, because Verify refuses others as Malformed.
std::string SocketCredentials::Mint(std::string_view userId, int64_t nowMs, int64_t lifetimeSeconds) const
{
    // Milliseconds are dropped and a lifetime below one second counts as one. With nowMs = 5900
    // and a lifetime of 60 the expiry is 5 + 60 = 65, which is 59.1 seconds away.
    const int64_t expiry = nowMs / 1000 + std::max<int64_t>(lifetimeSeconds, 1);
    const std::string expiryText = std::to_string(expiry);
    return Base64(userId) + "." + expiryText + "." + Base64(Mac(key, Signed(purpose, userId, expiryText)));
}

CredentialVerdict SocketCredentials::Verify(std::string_view token, int64_t nowMs) const
{
    // Starts as Malformed, so each early return below reports that.
    CredentialVerdict verdict;
    if (token.empty() || token.size() > kMaxTokenLength)
        return verdict;
    const size_t first = token.find('.');
    // Without a first dot the search must not go on: npos + 1 wraps to 0 and would start again at
    // the front.
    const size_t second = first == std::string_view::npos ? first : token.find('.', first + 1);
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos)
        return verdict;
    const std::string_view expiryText = token.substr(first + 1, second - first - 1);
    auto userId = FromBase64(token.substr(0, first), kMaxUserId);
    auto mac = FromBase64(token.substr(second + 1), crypto_auth_hmacsha256_BYTES);
    int64_t expiry = 0;
    const auto parsed = std::from_chars(expiryText.data(), expiryText.data() + expiryText.size(), expiry);
    // from_chars also reads a minus sign and stops at the first other character, hence the tests
    // for a negative value and for leftover text. At most twelve digits also keep expiry * 1000
    // below far from overflowing.
    if (!userId || userId->empty() || !mac || mac->size() != crypto_auth_hmacsha256_BYTES || expiryText.empty() ||
        expiryText.size() > kMaxExpiryDigits || parsed.ec != std::errc() ||
        parsed.ptr != expiryText.data() + expiryText.size() || expiry < 0)
        return verdict;
    const std::string message = Signed(purpose, *userId, expiryText);
    // The MAC covers the expiry as text, so "065" in place of a signed "65" is Forged although
    // both parse to 65.
    if (crypto_auth_hmacsha256_verify(reinterpret_cast<const unsigned char*>(mac->data()),
                                      reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                      reinterpret_cast<const unsigned char*>(key.data())) != 0) {
        verdict.check = CredentialCheck::Forged;
        return verdict;
    }
    verdict.expiresAtMs = expiry * 1000;
    // The expiry instant itself already counts as expired. Since the signature has been checked by
    // now, Expired is said only of tokens signed with this key and purpose.
    if (nowMs >= verdict.expiresAtMs) {
        verdict.check = CredentialCheck::Expired;
        return verdict;
    }
    verdict.check = CredentialCheck::Valid;
    verdict.userId = std::move(*userId);
    return verdict;
}

const char* SocketCredentials::Describe(CredentialCheck check)
{
    switch (check) {
    case CredentialCheck::Valid: return "valid";
    case CredentialCheck::Malformed: return "not a player credential";
    case CredentialCheck::Forged: return "not signed by this server";
    case CredentialCheck::Expired: return "expired";
    }
    // Reached only by a value outside the enum.
    return "not valid";
}

} // namespace Backend
