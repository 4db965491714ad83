#include "backend/SocketCredentials.h"

#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "backend/support/ScratchDir.h"

namespace Backend {
namespace {

constexpr int64_t kNow = 1'700'000'000'000;

TEST(SocketCredentials, TheTokenHasItsDocumentedForm)
{
    // Made apart from this code, from the documented form: HMAC-SHA256 with
    // the key "f" x 32 over "zorel-socket\np1\n1800000000", base64url.
    const std::string independent = "cDE.1800000000._T1JXEuM9SHTZ0PJfPl5hT6X0p2MWu4FbsZYXlZwTuY";
    const auto credentials = SocketCredentials::WithKey(std::string(32, 'f'));
    EXPECT_EQ(credentials.Mint("p1", 1'799'999'000'000, 1000), independent);
    const auto verdict = credentials.Verify(independent, kNow);
    EXPECT_EQ(verdict.check, CredentialCheck::Valid);
    EXPECT_EQ(verdict.userId, "p1");
    EXPECT_EQ(verdict.expiresAtMs, 1'800'000'000'000);
    // Valid until its second, not through it.
    EXPECT_EQ(credentials.Verify(independent, 1'800'000'000'000).check, CredentialCheck::Expired);

    // Any user id survives the trip, and nothing in the token needs escaping in a URL.
    for (const std::string& userId : std::vector<std::string>{"42", "demo-player_1", "a.b&c=d", std::string(64, 'z')}) {
        SCOPED_TRACE(userId);
        const std::string token = credentials.Mint(userId, kNow);
        EXPECT_EQ(token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_."),
                  std::string::npos);
        EXPECT_EQ(credentials.Verify(token, kNow).userId, userId);
    }
    EXPECT_EQ(credentials.Verify(credentials.Mint(std::string(65, 'z'), kNow), kNow).check, CredentialCheck::Malformed);

    // One spelling only: the decoder would also take a byte above 127 as a
    // letter, and stray low bits in the last letter, for the same bytes.
    std::string aliased = independent;
    aliased[independent.rfind('.') + 1] = '\xF3';
    std::string lowBits = independent;
    lowBits[2] = 'F';
    for (const std::string& token : {aliased, lowBits}) {
        SCOPED_TRACE(token);
        EXPECT_EQ(credentials.Verify(token, kNow).check, CredentialCheck::Malformed);
    }
}

TEST(SocketCredentials, TheKeyIsMadeOnceAndKeptPrivate)
{
    BackendTest::ScratchDir dir;
    const std::string file = dir.File("socket.key");
    auto first = SocketCredentials::Open(file);
    ASSERT_TRUE(first);
    namespace fs = std::filesystem;
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    const std::string token = first->Mint("p1", kNow);
    // A restart reads the same key: handed-out tokens stay good.
    auto again = SocketCredentials::Open(file);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Verify(token, kNow).check, CredentialCheck::Valid);
    // A new key (the file deleted) disowns them.
    fs::remove(file);
    auto fresh = SocketCredentials::Open(file);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->Verify(token, kNow).check, CredentialCheck::Forged);
}

} // namespace
} // namespace Backend
