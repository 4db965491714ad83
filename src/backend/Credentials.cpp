/*
 * Hashes passwords with Argon2id and one-time passwords with keyed BLAKE2b, both through
 * libsodium. Open readies the library and loads or makes the key that HashOtp later mixes into its
 * hashes, so those can be compared only under the same key. The password functions are static and
 * work without an object or a key.
 */
#include "backend/Credentials.h"

#include <sodium.h>

#include "backend/Random.h"
#include "backend/SecureFile.h"

namespace Backend {

std::optional<Credentials> Credentials::Open(const std::string& keyFile, std::string* error)
{
    if (!Random::Init()) {
        if (error)
            *error = "libsodium cannot be initialised";
        return std::nullopt;
    }
    auto key = SecureFile::Read(keyFile);
    if (!key || key->size() != crypto_generichash_KEYBYTES) {
        std::string fresh(crypto_generichash_KEYBYTES, '\0');
        randombytes_buf(fresh.data(), fresh.size());
        if (!SecureFile::WritePrivate(keyFile, fresh, error))
            return std::nullopt;
        key = std::move(fresh);
    }
    Credentials credentials;
    credentials.key = std::move(*key);
    return credentials;
}

std::optional<std::string> Credentials::HashPassword(std::string_view password)
{
    // The static functions can be called before Open, so they initialise the library themselves.
    Random::Init();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    return std::string(hash);
}

bool Credentials::VerifyPassword(const std::string& hash, std::string_view password)
{
    Random::Init();
    // crypto_pwhash_STRBYTES counts the closing zero, so a valid encoded hash is shorter than
    // that. An empty hash matches no password.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string Credentials::NewOtp() { return Random::Digits(6); }

std::string Credentials::HashOtp(std::string_view email, std::string_view purpose, std::string_view otp) const
{
    // The newlines keep the fields apart: without them ("ab", "c") and ("a", "bc") would give the
    // same message and hash.
    std::string message;
    message.append(email).append(1, '\n').append(purpose).append(1, '\n').append(otp);
    std::string out(crypto_generichash_BYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), out.size(),
                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       reinterpret_cast<const unsigned char*>(key.data()), key.size());
    return out;
}

} // namespace Backend
