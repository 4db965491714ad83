/*
 * Makes log copies of JSON by parsing the text, overwriting secret values in the parsed tree and
 * serializing it again. Both public maskers share MaskValue and differ only in what they return
 * for text that does not parse.
 */
#include "lobby/net/SecretMask.h"

#include <array>

#include "engine/base/Values.h"
#include "engine/json/Json.h"

namespace LobbyScripts {

namespace {

constexpr std::string_view kMask = "***";

// Works in place and replaces a secret field whole, even when it holds an object or array:
// {"a":[{"pin":5}]} becomes {"a":[{"pin":"***"}]}.
void MaskValue(boost::json::value& value)
{
    if (value.is_array()) {
        for (auto& element : value.get_array())
            MaskValue(element);
        return;
    }
    if (!value.is_object())
        return;
    for (auto& field : value.get_object()) {
        if (SecretMask::IsSecretField(field.key()))
            field.value() = kMask;
        else
            MaskValue(field.value());
    }
}

} // namespace

bool SecretMask::IsSecretField(std::string_view name)
{
    // Entries must be lower case, because the name is lowered before an exact compare: "OTP"
    // matches, "otp_code" does not. Keep the array size equal to the list, or empty entries would
    // match an empty name.
    static constexpr std::array<std::string_view, 10> secrets = {
        "password",
        "c_pwd",
        "pwd",
        "otp",
        "new_password",
        "confirm_password",
        "pin",
        // The player's credentials, which the sign-in answers carry.
        "token",
        "socket_token",
        "authorization",
    };
    std::string lower = Engine::ToLowerAscii(name);
    for (auto secret : secrets) {
        if (lower == secret)
            return true;
    }
    return false;
}

std::string SecretMask::MaskAnswer(std::string_view text)
{
    auto parsed = Engine::Json::Parse(text);
    if (!parsed)
        return std::string(text);
    MaskValue(*parsed);
    return Engine::Json::Serialize(*parsed);
}

std::string SecretMask::MaskJson(std::string_view json)
{
    auto parsed = Engine::Json::Parse(json);
    if (!parsed)
        return "<" + std::to_string(json.size()) + " bytes, not JSON>";
    MaskValue(*parsed);
    return Engine::Json::Serialize(*parsed);
}

} // namespace LobbyScripts
