/*
 * Checks that authenticate joins user and password with a colon, turns them into ISO-8859-1 bytes
 * and puts their Base64 form after "Basic ".
 */
#include "lobby/BuyDiamond.h"

#include <gtest/gtest.h>

namespace {

using LobbyScripts::BuyDiamond;

TEST(BuyDiamondAuthenticate, BasicValueOfTheLatin1Credentials)
{
    struct Case {
        const char* user;
        const char* password;
        const char* value;
    };
    // For U+00E9 and "x" the bytes are E9 3A 78, which encode to "6Tp4".
    const Case cases[] = {
        {"user", "pass", "Basic dXNlcjpwYXNz"},
        {"\xC3\xA9", "x", "Basic 6Tp4"},    // U+00E9 is one ISO-8859-1 byte
        {"\xE2\x82\xAC", "", "Basic Pzo="}, // the euro sign is not: '?'
        {"", "", "Basic Og=="},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuyDiamond::authenticate(c.user, c.password), c.value) << c.value;
}

} // namespace
