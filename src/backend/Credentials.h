#pragma once
// Passwords and one-time passwords. Passwords are stored as Argon2id hashes
// in libsodium's encoded form (salt and cost inside); one-time passwords as
// BLAKE2b hashes keyed with a secret of the data folder, so the database
// alone reveals neither. Thread-safe.

#include <optional>
#include <string>
#include <string_view>

namespace Backend {

class Credentials {
public:
    // Loads the one-time-password key from `keyFile`, creating it (mode
    // 0600) when absent. None (and `error` set) when it cannot.
    static std::optional<Credentials> Open(const std::string& keyFile, std::string* error = nullptr);

    // Argon2id with libsodium's interactive limits; none when out of memory.
    static std::optional<std::string> HashPassword(std::string_view password);
    static bool VerifyPassword(const std::string& hash, std::string_view password);

    // A fresh six-digit one-time password.
    static std::string NewOtp();
    // The keyed hash stored for `otp` of (email, purpose).
    std::string HashOtp(std::string_view email, std::string_view purpose, std::string_view otp) const;

private:
    std::string key;
};

} // namespace Backend
