#pragma once
// Log-safe copies of request bodies and answers: the values of fields that
// carry a password, a one-time password, a new password or the player's
// credentials (session and socket tokens) are replaced with "***".
// Any thread (pure functions).

#include <string>
#include <string_view>

namespace LobbyScripts {

class SecretMask {
public:
    // True for a field name whose value must never reach a log line
    // ("password", "c_pwd", "otp", "OTP", "new_password", ...).
    static bool IsSecretField(std::string_view name);
    // A JSON body with every secret field masked, at any depth. Text that is
    // not JSON cannot be checked field by field and is replaced by
    // "<N bytes, not JSON>".
    static std::string MaskJson(std::string_view json);
    // An answer for a log line: a JSON answer masked as above; other text
    // (an error page) as it came, since no field of it can be told apart.
    static std::string MaskAnswer(std::string_view text);
};

} // namespace LobbyScripts
