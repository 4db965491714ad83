#include "backend/SessionTokens.h"

#include <string>

#include <gtest/gtest.h>

namespace Backend {
namespace {

constexpr int64_t kNow = 1'700'000'000'000;

SocketCredentials Signer() { return SocketCredentials::WithKey(std::string(32, 'f')); }

Player PlayerWith(int64_t id, std::string userKey)
{
    Player player;
    player.id = id;
    player.userKey = std::move(userKey);
    return player;
}

TEST(SessionTokens, TheTokenHasItsDocumentedFormAndNamesItsPlayer)
{
    // Made apart from this code, from the documented form: HMAC-SHA256 with
    // the key "f" x 32 over "zorel-session\n42\n1800000000", base64url.
    const std::string independent = "NDI.1800000000.feqGrUjtSOuuAn6mnNHEV_Pkqh1zTa-KrdUo0JXOnSQ";
    const SessionTokens sessions(Signer(), 1000, true, 60);
    EXPECT_EQ(sessions.Mint(42, 1'799'999'000'000), independent);
    const auto check = sessions.Check("Bearer " + independent, kNow);
    EXPECT_EQ(check.playerId, 42);
    EXPECT_TRUE(check.problem.empty());
    // Good until its second, not through it; the refusal says what to do.
    const auto expired = sessions.Check("Bearer " + independent, 1'800'000'000'000);
    EXPECT_FALSE(expired.playerId);
    EXPECT_NE(expired.problem.find("expired"), std::string::npos);
    EXPECT_NE(expired.problem.find("sign in"), std::string::npos);
}

TEST(SessionTokens, OnlyAValidBearerSessionOfThisServerPasses)
{
    const auto signer = Signer();
    const SessionTokens sessions(signer, 3600, true, 60);
    const std::string good = sessions.Mint(7, kNow);
    std::string tampered = good;
    tampered.back() = tampered.back() == 'A' ? 'B' : 'A';
    const SessionTokens otherServer(SocketCredentials::WithKey(std::string(32, 'g')), 3600, true, 60);
    const struct {
        const char* what;
        std::string header;
        bool passes;
    } rows[] = {
        {"the session", "Bearer " + good, true},
        {"the scheme in another case, extra spaces", "bearer   " + good + "  ", true},
        {"no header", "", false},
        {"the bare token", good, false},
        {"another scheme", "Basic " + good, false},
        {"the scheme alone", "Bearer ", false},
        {"a changed signature", "Bearer " + tampered, false},
        {"another server's session", "Bearer " + otherServer.Mint(7, kNow), false},
        // A socket credential travels in URLs: it must never pass as a session.
        {"the game socket's credential", "Bearer " + signer.Mint("7", kNow), false},
        // Signed, but not a player id this server mints.
        {"a text subject", "Bearer YWJj.1800000000.vjtEgac6SHi6xb7IkTvU5MghdeSg5lY48cQ_8GeSoD4", false},
        {"two tokens", "Bearer " + good + " " + good, false},
        {"a huge header", "Bearer " + std::string(100000, 'A'), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto check = sessions.Check(row.header, kNow);
        EXPECT_EQ(check.playerId.has_value(), row.passes);
        if (row.passes)
            EXPECT_EQ(check.playerId, 7);
        else
            EXPECT_FALSE(check.problem.empty());
    }
}

TEST(SessionTokens, ASignInCarriesTheSessionAndTheGameSocketsCredential)
{
    const auto signer = Signer();
    const SessionTokens sessions(signer, 3600, true, 60);
    boost::json::object identity;
    sessions.AddSignInKeys(identity, PlayerWith(7, "7"), kNow);
    ASSERT_TRUE(identity.at("token").is_string());
    EXPECT_EQ(sessions.Check("Bearer " + std::string(identity.at("token").as_string()), kNow).playerId, 7);
    EXPECT_EQ(identity.at("token_expires"), kNow / 1000 + 3600);
    // The socket credential names the game's user id, and is one the game socket takes.
    const auto verdict = signer.Verify(std::string(identity.at("socket_token").as_string()), kNow);
    EXPECT_EQ(verdict.check, CredentialCheck::Valid);
    EXPECT_EQ(verdict.userId, "7");
    EXPECT_EQ(identity.at("socket_token_expires"), kNow / 1000 + 60);
    // ... and no session.
    EXPECT_FALSE(sessions.Check("Bearer " + std::string(identity.at("socket_token").as_string()), kNow).playerId);

    // A demo player's game id is text: the socket credential follows it.
    boost::json::object demo;
    sessions.AddSocketKeys(demo, PlayerWith(3, "demo"), kNow);
    EXPECT_FALSE(demo.contains("token"));
    EXPECT_EQ(signer.Verify(std::string(demo.at("socket_token").as_string()), kNow).userId, "demo");

    const SessionTokens withoutSocket(signer, 3600, false, 60);
    boost::json::object bare;
    withoutSocket.AddSignInKeys(bare, PlayerWith(7, "7"), kNow);
    EXPECT_TRUE(bare.contains("token"));
    EXPECT_FALSE(bare.contains("socket_token"));
}

} // namespace
} // namespace Backend
