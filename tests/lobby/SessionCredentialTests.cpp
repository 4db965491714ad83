/*
 * Follows the player's session and socket credentials through their life: kept at sign-in,
 * attached to requests and to the socket address, renewed before a launch and forgotten at
 * sign-out. SessionCredential is the shared store that PlayerSession fills and clears, and that
 * the web client and the home screen draw on. The tests look at the results from outside, in the
 * headers the test server received, the log, the stored preferences and the extras handed to the
 * host.
 */
#include "lobby/net/SessionCredential.h"

#include <chrono>

#include "WebRequestHandlerTestRig.h"
#include "engine/core/SceneManager.h"
#include "engine/host/HostCall.h"
#include "lobby/HomeScript.h"
#include "lobby/PlayerSession.h"
#include "state/GameOrigin.h"
#include "state/PrefKeys.h"

namespace {

using Engine::PlayerPrefs;
using LobbyScripts::PlayerSession;
using LobbyScripts::SessionCredential;
using LobbyTest::Json;

// Wall-clock seconds since the epoch, the unit in which the tests below give a credential's
// expiry.
int64_t NowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

class SessionCredentialTest : public LobbyTest::LobbyRig {
protected:
    // One entry per request in order of arrival; a request sent without the header is expected to
    // show up as an empty string.
    std::vector<std::string> AuthorizationsSent()
    {
        std::vector<std::string> headers;
        for (const auto& request : server.Requests())
            headers.push_back(request.Header("authorization"));
        return headers;
    }
};

// The session goes with every kind of call to the account server and the
// web services, and never to another host or into a log line.
TEST_F(SessionCredentialTest, EveryCallToTheServersCarriesTheSessionAndNoLogLineDoes)
{
    SessionCredential::Keep({"sess-Token-1", "sock-Token-1", 0});
    // The answer carries tokens of its own, so logging it unmasked would show up in the check at
    // the end. The callbacks ignore it, and the kept session stays the first one.
    Answer(Json(
        R"({"response":{"status":true,"message":"ok","data":{"token":"sess-Token-2","socket_token":"sock-Token-2"}}})"));
    // Two calls to web service paths and two to account paths, through four different client
    // methods, so no single method can miss the header unnoticed.
    client->Post(server.Url("/dralo_game/WebServices/safeLocker"), R"({"user_id":"7"})", [](std::string, bool) {});
    client->Get(server.Url("/dralo_game/WebServices/myRank"), [](std::string, bool) {});
    client->WithDrawAPI(server.Url("/user/withdrawRequest"), "a@b.c", "300");
    client->FetchBankAPI(server.Url("/user/getfetchBank"), "a@b.c");
    ASSERT_TRUE(RunUntilRequests(4));
    EXPECT_EQ(AuthorizationsSent(), std::vector<std::string>(4, "Bearer sess-Token-1"));

    // Another server (the account host elsewhere) never sees it.
    HostSettings::Current().accountHost = "127.0.0.1:1";
    // The address still leads to the test server, so the request arrives and its headers can be
    // read; only the configured account host has moved away.
    client->Post(server.Url("/dralo_game/WebServices/safeLocker"), R"({"user_id":"7"})", [](std::string, bool) {});
    ASSERT_TRUE(RunUntilRequests(5));
    EXPECT_EQ(AuthorizationsSent().back(), "");
    // Put back before the next check, so that its missing header is due to Forget and not to a
    // foreign host.
    HostSettings::Current().accountHost = "127.0.0.1:" + std::to_string(server.Port());

    // Forgotten: calls go without it.
    SessionCredential::Forget();
    client->Post(server.Url("/dralo_game/WebServices/safeLocker"), R"({"user_id":"7"})", [](std::string, bool) {});
    ASSERT_TRUE(RunUntilRequests(6));
    EXPECT_EQ(AuthorizationsSent().back(), "");

    // Proves first that answers were logged at all; with an empty log the absence of the secrets
    // would mean nothing.
    ASSERT_TRUE(log.Contains("json response: "));
    for (const char* secret : {"sess-Token-1", "sess-Token-2", "sock-Token-1", "sock-Token-2"})
        EXPECT_FALSE(log.Contains(secret)) << secret;
}

TEST_F(SessionCredentialTest, ASignInReplacesTheCredentialsARefreshKeepsThemALogOutForgetsThem)
{
    LobbyScripts::SignedInUser ann;
    ann.user_id = 7;
    ann.name = "Ann";
    ASSERT_TRUE(PlayerSession::SignIn(ann, 100, 0, SessionCredential::Tokens{"sess-A", "sock-A", 1'900'000'000}));
    EXPECT_EQ(SessionCredential::Token(), "sess-A");
    EXPECT_EQ(SessionCredential::SocketToken(), "sock-A");
    // Not inside the stored identity, which is no secret.
    EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::SignedInUser).find("sess-A"), std::string::npos);
    for (auto key : PrefKeys::Secrets)
        EXPECT_TRUE(PrefKeys::IsSecret(key));
    EXPECT_FALSE(PrefKeys::IsSecret(PrefKeys::SignedInUser));

    // A refresh of the same player (no tokens) keeps them.
    ASSERT_TRUE(PlayerSession::SignIn(ann, 150, 0));
    EXPECT_EQ(SessionCredential::Token(), "sess-A");
    // The next player's sign-in replaces them, even with none of its own.
    LobbyScripts::SignedInUser ravi;
    ravi.user_id = 8;
    // Passing empty tokens differs from passing none: the three-argument call above keeps what is
    // stored, while this one overwrites it with nothing. Otherwise the next player would go on
    // with the session of the one before.
    ASSERT_TRUE(PlayerSession::SignIn(ravi, 100, 0, SessionCredential::Tokens{}));
    EXPECT_EQ(SessionCredential::Token(), "");
    EXPECT_EQ(SessionCredential::SocketToken(), "");

    // Signs in with tokens again, since after the empty ones SignOut would have nothing to remove.
    // The same is done once more before SignOutEverything.
    ASSERT_TRUE(PlayerSession::SignIn(ravi, 100, 0, SessionCredential::Tokens{"sess-R", "sock-R", 0}));
    PlayerSession::SignOut();
    EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::SessionToken));
    EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::SocketToken));
    ASSERT_TRUE(PlayerSession::SignIn(ravi, 100, 0, SessionCredential::Tokens{"sess-R", "sock-R", 0}));
    PlayerSession::SignOutEverything();
    EXPECT_EQ(SessionCredential::Token(), "");
}

TEST_F(SessionCredentialTest, TheSocketUrlCarriesThePlayersCredentialOnly)
{
    // An existing token parameter is dropped wherever it stands, even when empty, and the player's
    // own goes to the end of the query but before a fragment. It is joined with & when other
    // parameters remain and with ? when none do. So ?mytoken=1&token=&x=2#f becomes
    // ?mytoken=1&x=2&token=P.1.S#f.
    const struct {
        const char* url;
        const char* socketToken;
        const char* expected;
    } rows[] = {
        {"ws://h:3000/socket.io/?EIO=3&transport=websocket", "P.1.S",
         "ws://h:3000/socket.io/?EIO=3&transport=websocket&token=P.1.S"},
        // The host's credential for its own player gives way.
        {"ws://h:3000/socket.io/?EIO=3&token=HOST.2.X&transport=websocket", "P.1.S",
         "ws://h:3000/socket.io/?EIO=3&transport=websocket&token=P.1.S"},
        {"ws://h:3000/socket.io/?token=HOST.2.X", "P.1.S", "ws://h:3000/socket.io/?token=P.1.S"},
        {"ws://h:3000/socket.io/", "P.1.S", "ws://h:3000/socket.io/?token=P.1.S"},
        // A parameter that merely ends in "token" stays; so does a fragment.
        {"wss://h/socket.io/?mytoken=1&token=&x=2#f", "P.1.S", "wss://h/socket.io/?mytoken=1&x=2&token=P.1.S#f"},
        // Without a credential of its own (a server that hands out none): no host's either.
        {"ws://h:3000/socket.io/?EIO=3&token=HOST.2.X", "", "ws://h:3000/socket.io/?EIO=3"},
        {"ws://h:3000/socket.io/?EIO=3", "", "ws://h:3000/socket.io/?EIO=3"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        // Keep replaces the credential of the row before; the rows with an empty socket token rely
        // on that.
        SessionCredential::Keep({"s", row.socketToken, 0});
        EXPECT_EQ(SessionCredential::SocketUrl(row.url), row.expected);
    }
}

TEST_F(SessionCredentialTest, PlayLaunchesWithThePlayersCredentialRenewingOneAboutToLapse)
{
    std::string loaded;
    Engine::SceneManager::RegisterScene(0, "Launch", [&] { loaded = "Launch"; });
    // The host starts with a demo user and a demo token, so the checks below can tell whether the
    // launch put the player's own in their place.
    host->SetExtras(Engine::ScriptedHost::Extras{{"userId", "demo"},
                                                 {"url", "http://127.0.0.1:4100"},
                                                 {"socketUrl", "ws://127.0.0.1:3100/socket.io/?EIO=3&token=DEMO.1.X"}});
    LobbyScripts::SignedInUser player;
    player.user_id = 12;
    player.userId = "12";
    // The socket token has only 60 seconds left, which counts as too short for starting a game.
    ASSERT_TRUE(
        PlayerSession::SignIn(player, 500, 0, SessionCredential::Tokens{"sess", "P12.1.OLD", NowSeconds() + 60}));
    auto* home = Engine::GameObject::Create("HomeScript")->AddComponent<LobbyScripts::HomeScript>();
    runtime.RunFrames(1);

    // A minute left: the profile answer's fresh credential first.
    home->ZorelBtn("ignored");
    // The press starts nothing yet: neither the host call nor the scene change may come before the
    // fresh credential.
    EXPECT_EQ(host->Count(Engine::HostCallName::StartGameActivity), 0u);
    EXPECT_EQ(loaded, "");
    // Hands the profile answer straight to its handler. The new token is good for 86400 seconds,
    // one day, and the waiting launch goes ahead without a second press.
    home->OnProfileProcessed(12, R"({"response":{"status":true,"message":"Profile","data":{"id":12,"user_id":12,)"
                                 R"("userId":"12","name":"Ann","chip_balance":480,"socket_token":"P12.2.NEW",)"
                                 R"("socket_token_expires":)" +
                                     std::to_string(NowSeconds() + 86400) + "}}}");
    runtime.RunFrames(1);
    EXPECT_EQ(loaded, "Launch");
    EXPECT_EQ(host->GetExtraString("userId").Value(), "12");
    // Only the token differs from the host's address; EIO=3 and the path are kept.
    EXPECT_EQ(host->GetExtraString("socketUrl").Value(), "ws://127.0.0.1:3100/socket.io/?EIO=3&token=P12.2.NEW");

    // Fresh: at once (from the home of the lobby's next visit).
    GameOrigin::SetOpenedFromLobby(false);
    // Drops the calls of the first launch, so the count of 1 below belongs to this press alone.
    host->ClearCalls();
    home = Engine::GameObject::Create("HomeScript")->AddComponent<LobbyScripts::HomeScript>();
    runtime.RunFrames(1);
    home->ZorelBtn("ignored");
    // The renewed token is still in the store with almost a day left, so the new home screen
    // launches within the press itself, without a profile answer.
    EXPECT_EQ(host->Count(Engine::HostCallName::StartGameActivity), 1u);
    EXPECT_EQ(host->GetExtraString("socketUrl").Value(), "ws://127.0.0.1:3100/socket.io/?EIO=3&token=P12.2.NEW");
    // This flag is static and outlives the home component, so it is cleared for the tests that
    // follow.
    GameOrigin::SetOpenedFromLobby(false);
}

} // namespace
