#include "lobby/net/SecretMask.h"

#include <gtest/gtest.h>

namespace {

using LobbyScripts::SecretMask;

TEST(SecretMask, MasksSecretFieldsAtAnyDepthAndHidesTextItCannotRead)
{
    struct Case {
        const char* body;
        const char* logged;
    };
    const Case cases[] = {
        {R"({"mobile_number":"1","password":"x","language":"en"})", R"({"mobile_number":"1","password":"***","language":"en"})"},
        {R"({"a":{"OTP":"1234","list":[{"new_password":"n"}]}})", R"({"a":{"OTP":"***","list":[{"new_password":"***"}]}})"},
        {R"({"user_id":"7","amount":"300"})", R"({"user_id":"7","amount":"300"})"},
        {"password=hunter2", "<16 bytes, not JSON>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SecretMask::MaskJson(c.body), c.logged) << c.body;
}

} // namespace
