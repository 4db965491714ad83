/*
 * Checks what request bodies and server answers look like once they are ready for the log. Values
 * of secret fields become "***" while the other fields and their order stay.
 */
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
    // Field names match whole and not by prefix, so socket_token_expires keeps its 9, and "OTP"
    // matches in capitals. Text that is not JSON is replaced by its length: "password=hunter2" has
    // 16 bytes.
    const Case cases[] = {
        {R"({"mobile_number":"1","password":"x","language":"en"})",
         R"({"mobile_number":"1","password":"***","language":"en"})"},
        {R"({"a":{"OTP":"1234","list":[{"new_password":"n"}]}})",
         R"({"a":{"OTP":"***","list":[{"new_password":"***"}]}})"},
        {R"({"user_id":"7","amount":"300"})", R"({"user_id":"7","amount":"300"})"},
        {"password=hunter2", "<16 bytes, not JSON>"},
        {R"({"response":{"data":{"user_id":7,"token":"s","socket_token":"k","socket_token_expires":9}}})",
         R"({"response":{"data":{"user_id":7,"token":"***","socket_token":"***","socket_token_expires":9}}})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SecretMask::MaskJson(c.body), c.logged) << c.body;
}

// Answers are logged masked when they are JSON and as they came otherwise
// (an error page has no fields to tell apart).
TEST(SecretMask, MasksAnswersThatAreJsonAndKeepsOtherText)
{
    EXPECT_EQ(SecretMask::MaskAnswer(R"({"user":{"token":"s"}})"), R"({"user":{"token":"***"}})");
    // MaskJson would reduce this text to a byte count; MaskAnswer passes it through.
    EXPECT_EQ(SecretMask::MaskAnswer("<html>502</html>"), "<html>502</html>");
}

} // namespace
