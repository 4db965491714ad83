/*
 * Runs the launch screen against a local HTTP server and a recording host, and follows one launch
 * from the host's extras to the game scene. The client stores the extras, posts the user id to the
 * login path, stores the answer and picks the scene, or else closes, waits or tries again. Tests
 * therefore set the extras and any seeded preferences before StartClient, then step frames until
 * the screen text, the log or the scene shows the expected outcome. The preferences, the host and
 * the list of written keys belong to the fixture, so tests that launch several times reset what
 * the next pass would misread.
 */
#include "launch/SplashScreenScript.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/ui/Text.h"
#include "engine/host/RecordingHost.h"
#include "engine/prefs/PlayerPrefs.h"
#include "scenes/Scenes.h"
#include "state/PrefKeys.h"
#include "support/FrameLoop.h"
#include "support/TestServer.h"

namespace {

using Engine::PlayerPrefs;

class Launch : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlayerPrefs::UseMemory();
        // The observer holds this fixture's pointer, so TearDown has to remove it before the
        // fixture is gone.
        PlayerPrefs::SetWriteObserver([this](std::string_view key) { writes.emplace_back(key); });
        Engine::HostBridge::SetCurrent(host);
    }
    void TearDown() override
    {
        // The client goes first, while the host and the write observer it may still use are in
        // place.
        runtime.reset();
        Engine::HostBridge::SetCurrent(nullptr);
        PlayerPrefs::SetWriteObserver(nullptr);
        PlayerPrefs::UseMemory();
    }

    void Extras(const std::string& base, const std::string& userId, const std::string& gameId)
    {
        host->SetExtras(
            Engine::ScriptedHost::Extras{{"userId", userId},
                                         {"url", base},
                                         {"GameId", gameId},
                                         {"socketUrl", "ws://127.0.0.1:1/socket.io/?EIO=3&transport=websocket"}});
    }
    // Starts the client on its launch screen, as the front end does.
    void StartClient()
    {
        // The new Runtime is built before the assignment destroys the old one. Tests that launch
        // in a loop therefore reset runtime at the end of each pass, so that two never exist
        // together.
        runtime = std::make_unique<Engine::Runtime>(std::make_shared<Engine::ManualClock>());
        // Scenes are registered before the load, which asks for one by its index.
        Scenes::RegisterAll();
        Engine::SceneManager::LoadScene(Scenes::LaunchIndex);
        runtime->RunFrames(1);
    }
    // Gives false when the condition is not met in time, so callers wrap it in ASSERT_TRUE to stop
    // there instead of checking a client that never arrived.
    bool RunUntil(const std::function<bool()>& condition) { return TestSupport::RunFramesUntil(*runtime, condition); }
    // What the launch screen tells the player.
    static std::string Shown()
    {
        auto* object = Engine::GameObject::Find("loadingTxt");
        auto* text = object != nullptr ? object->GetComponent<Engine::UI::Text>() : nullptr;
        // Once another scene has replaced the launch screen the label may be gone. The placeholder
        // then makes Showing false and still prints something readable in a failed check.
        return text != nullptr ? text->text : std::string("<no loadingTxt>");
    }
    static bool Showing(const std::string& part) { return Shown().find(part) != std::string::npos; }
    int Scene() const { return Engine::SceneManager::GetActiveScene().buildIndex; }

    std::shared_ptr<Engine::RecordingHost> host = std::make_shared<Engine::RecordingHost>();
    std::unique_ptr<Engine::Runtime> runtime;
    // Keys in the order they were written, repeats included. A test's own SetString is reported
    // here too, so tests clear the list after seeding a value.
    std::vector<std::string> writes;
};

// The 200 here is the HTTP status. The launch screen decides by the "status" field inside the
// body, which is why a body saying 500 can travel in a successful reply.
HttpTest::Reply Json(const std::string& body) { return {200, body, {{"Content-Type", "application/json"}}, "", false}; }

TEST_F(Launch, KnownPlayerStoresTheAnswerInOrderAndOpensTheGameForItsId)
{
    struct Case {
        std::string gameId;
        int scene;
    };
    // Only the launch extra picks the scene: "4" opens GameIndex, while "5" and an empty id both
    // open JungleIndex. The answer's own gameId, "g-77", has no say in it.
    for (const Case& c :
         std::vector<Case>{{"4", Scenes::GameIndex}, {"5", Scenes::JungleIndex}, {"", Scenes::JungleIndex}}) {
        SCOPED_TRACE("GameId \"" + c.gameId + "\"");
        writes.clear();
        // The reply also carries isCoinSeller and extra, which must not show up among the written
        // keys below.
        HttpTest::TestServer server([](const HttpTest::Received&) {
            return Json(R"({"status":200,"message":"ok","result":{"currentBalance":"1234.50","isCoinSeller":false,)"
                        R"("name":"Asha","gameId":"g-77","storeId":"s-9","extra":1}})");
        });
        Extras(server.Url(""), "u1", c.gameId);
        Engine::LogCapture log;
        StartClient();
        ASSERT_TRUE(RunUntil([&] { return Scene() == c.scene; }));

        auto requests = server.Requests();
        // Counted after the scene has changed, so a second login sent on the way would be seen.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].target, "/auth/login");
        EXPECT_EQ(requests[0].Header("content-type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(requests[0].body, "userId=u1");

        // The first three keys come from the extras, before the request; the other five follow
        // from the answer. Preferences are kept between passes, so the full list also shows that
        // unchanged values are written again.
        EXPECT_EQ(writes, (std::vector<std::string>{"socketurl", "userId", "GameId", "currentBalance", "gameId",
                                                    "GameIdSaved", "storeId", "name"}));
        EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::currentBalance), "1234.50");
        // The keys gameId and GameId differ only in case and hold different things: the answer's
        // id here, the launch extra there. GameIdSaved is a copy of the extra.
        EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::gameId), "g-77");
        EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::GameIdSaved), c.gameId);
        EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::storeId), "s-9");
        EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::name), "Asha");
        EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::socketurl), "ws://127.0.0.1:1/socket.io/?EIO=3&transport=websocket");
        EXPECT_TRUE(log.Contains("Data Recieved successfully.... {\"status\":200"));
        EXPECT_EQ(host->Count("finish"), 0u);
        // The server is local to this pass and runtime is not, so the client is ended here before
        // its server goes away.
        runtime.reset();
    }
}

TEST_F(Launch, RefusedPlayerSeesTheMessageAndTheApplicationCloses)
{
    // The refusal may come with an HTTP error status as well: the body is read either way.
    for (int httpStatus : {200, 400}) {
        SCOPED_TRACE(httpStatus);
        // The first pass leaves a "finish" call and a toast on the shared host; kept, they would
        // spoil the counts of the second.
        host->ClearCalls();
        HttpTest::TestServer server([httpStatus](const HttpTest::Received&) {
            return HttpTest::Reply{
                httpStatus, R"({"status":400,"message":"Player blocked","result":{}})", {}, "", false};
        });
        Extras(server.Url(""), "u1", "4");
        StartClient();
        ASSERT_TRUE(RunUntil([&] { return Showing("refused this player"); }));
        // Toasts are looked at only after the host has run its pending work, where the client's
        // toast may still be waiting.
        host->RunPending();
        EXPECT_EQ(host->Toasts(), std::vector<std::string>{"Player blocked"});
        // The refusal stays readable, on screen and in the toast, before the
        // application closes.
        runtime->Advance(SocketIO::SplashScreenScript::kRefusalSeconds - 0.5);
        // The two steps straddle the limit: half a second before kRefusalSeconds nothing has
        // closed, half a second after it the application has, exactly once.
        EXPECT_EQ(host->Count("finish"), 0u);
        runtime->Advance(1.0);
        EXPECT_EQ(host->Count("finish"), 1u);
        EXPECT_EQ(Scene(), Scenes::LaunchIndex);
        EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::currentBalance));
        runtime.reset();
    }
}

TEST_F(Launch, AnyOtherStatusClosesWithoutAMessage)
{
    HttpTest::TestServer server([](const HttpTest::Received&) { return Json(R"({"status":500,"message":"down"})"); });
    Extras(server.Url(""), "u1", "4");
    StartClient();
    ASSERT_TRUE(RunUntil([&] { return host->Count("finish") == 1; }));
    // Pending host work is run first, so an empty list means that no toast was asked for, not that
    // one is still queued.
    host->RunPending();
    EXPECT_TRUE(host->Toasts().empty());
    EXPECT_EQ(Scene(), Scenes::LaunchIndex);
}

TEST_F(Launch, AnUnreachableServiceIsSaidOnScreenAndTriedAgainEveryFewSeconds)
{
    // A server is started only to obtain a free port and is destroyed at the end of the block.
    // Nothing listens there afterwards, so the connection is refused at once instead of timing
    // out.
    int closedPort = 0;
    {
        HttpTest::TestServer gone([](const HttpTest::Received&) { return Json("{}"); });
        closedPort = gone.Port();
    }
    Engine::LogCapture log;
    Extras("http://127.0.0.1:" + std::to_string(closedPort), "u1", "4");
    StartClient();
    ASSERT_TRUE(RunUntil([&] { return log.Contains("failed (attempt 1)"); }));
    EXPECT_TRUE(log.Contains("(code 7)")) << "libcurl's code for a refused connection";
    ASSERT_TRUE(RunUntil([&] { return Showing("cannot be reached"); }));
    // The log numbers the attempt that failed, the screen the one to come: failure 1 goes with
    // "(attempt 2)", failure 3 with "(attempt 4)". The next check shows that the announcement
    // precedes the second attempt's failure.
    EXPECT_TRUE(Showing("(attempt 2)")) << Shown();
    EXPECT_FALSE(log.Contains("failed (attempt 2)"));

    // Every few seconds, another attempt, each one counted on screen.
    ASSERT_TRUE(RunUntil([&] { return log.Contains("failed (attempt 3)"); }));
    // Three failures have two waits between them, so at least twice kRetrySeconds must have passed
    // on the clock.
    EXPECT_GE(runtime->clock().Now(), 2.0 * SocketIO::SplashScreenScript::kRetrySeconds);
    ASSERT_TRUE(RunUntil([&] { return Showing("(attempt 4)"); }));
    EXPECT_EQ(Scene(), Scenes::LaunchIndex);
    EXPECT_EQ(host->Count("finish"), 0u);
}

TEST_F(Launch, AnUnreadableAnswerIsTriedAgainUntilOneReads)
{
    // Declared before the server, whose handler refers to it, so that it outlives the server.
    int asked = 0;
    HttpTest::TestServer server([&asked](const HttpTest::Received&) {
        // The HTML goes out with HTTP status 200, so it is the parser that rejects it and not the
        // transfer. The second answer has only a balance in its result, which is enough to open
        // the game.
        return ++asked == 1 ? Json("<html>502 Bad Gateway</html>")
                            : Json(R"({"status":200,"message":"ok","result":{"currentBalance":"50"}})");
    });
    Engine::LogCapture log;
    Extras(server.Url(""), "u1", "4");
    StartClient();
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Exception: "); }));
    // The reason carries the parser's code.
    EXPECT_TRUE(log.Contains(" (code "));
    ASSERT_TRUE(RunUntil([&] { return Showing("cannot be read"); }));
    ASSERT_TRUE(RunUntil([&] { return Scene() == Scenes::GameIndex; }));
    // One unreadable answer and one good one: the retry stops as soon as an answer reads.
    EXPECT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::currentBalance), "50");
}

TEST_F(Launch, AnAnswerWithAnAbsurdLengthIsAFailedTransferNotAnExit)
{
    // The body "{}" would read as a status of 0, which closes the client.
    HttpTest::TestServer server([](const HttpTest::Received&) {
        // The fourth field holds the whole raw response, header lines included, so that the length
        // can contradict the body. Its twenty nines exceed 18446744073709551615, the largest
        // unsigned 64-bit value.
        return HttpTest::Reply{200,
                               {},
                               {},
                               "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\nConnection: close\r\n\r\n{}",
                               false};
    });
    Engine::LogCapture log;
    Extras(server.Url(""), "u1", "4");
    StartClient();
    ASSERT_TRUE(RunUntil([&] { return log.Contains("invalid Content-Length"); }));
    ASSERT_TRUE(RunUntil([&] { return Showing("sent a broken answer"); }));
    EXPECT_EQ(host->Count("finish"), 0u);
    EXPECT_EQ(Scene(), Scenes::LaunchIndex);
}

TEST_F(Launch, TheBalanceIsStoredAsSentOrNotAtAll)
{
    struct Case {
        const char* balance; // as it appears in the answer
        const char* stored;  // the text kept, or the last good one
        bool refused;
    };
    // Accepted balances keep their text: 0.10 stays "0.10", not "0.1", and a quoted number loses
    // only its quotes. Refused are negative values, non-finite ones and those a float cannot hold
    // exactly: 1e300 is out of its range, and 16777217 is 2^24 + 1, the first whole number it has
    // to round.
    const Case cases[] = {
        {"1234.50", "1234.50", false}, {"\"1234.50\"", "1234.50", false},
        {"70", "70", false},           {"0.10", "0.10", false},
        {"-500", "900", true},         {"1e300", "900", true},
        {"\"NaN\"", "900", true},      {"\"-Infinity\"", "900", true},
        {"16777217", "900", true},     {"99999999999999999999999", "900", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.balance);
        // Stands for the last good balance. A refused one must leave it in place, neither cleared
        // nor replaced by 0.
        PlayerPrefs::SetString(PrefKeys::currentBalance, "900");
        HttpTest::TestServer server([&c](const HttpTest::Received&) {
            // The balance is pasted in unquoted, so the quotes in the table decide whether the
            // answer holds a JSON string or a number.
            return Json(std::string(R"({"status":200,"message":"ok","result":{"currentBalance":)") + c.balance +
                        R"(,"name":"Asha","storeId":"s-1"}})");
        });
        Extras(server.Url(""), "u1", "4");
        Engine::LogCapture log;
        StartClient();
        // The game opens for refused balances too: a bad balance costs only itself, not the
        // launch.
        ASSERT_TRUE(RunUntil([&] { return Scene() == Scenes::GameIndex; }));
        EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::currentBalance), c.stored);
        EXPECT_EQ(log.Count("Balance refused (launch)"), c.refused ? 1u : 0u);
        // The rest of the answer is stored either way.
        EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::name), "Asha");
        runtime.reset();
    }
}

TEST_F(Launch, ThrowingHostCallsAreLoggedAndTheLaunchCarriesOn)
{
    {
        SCOPED_TRACE("getExtras throws");
        host->FailGetExtras("java.lang.NullPointerException: no intent");
        HttpTest::TestServer server([](const HttpTest::Received&) { return Json("{}"); });
        Extras(server.Url(""), "u1", "4");
        Engine::LogCapture log;
        StartClient();
        // There is no event to wait for when nothing should happen, so a fixed run of frames gives
        // a wrong write or request time to appear.
        runtime->RunFrames(30);
        EXPECT_TRUE(log.Contains("java.lang.NullPointerException: no intent"));
        EXPECT_TRUE(writes.empty());
        EXPECT_TRUE(server.Requests().empty());
        EXPECT_EQ(Scene(), Scenes::LaunchIndex);
        // Ends the failure before the next block, which needs the bundle to be readable and only
        // one extra to fail.
        host->FailGetExtras("");
        runtime.reset();
    }
    {
        SCOPED_TRACE("getString throws for one extra");
        writes.clear();
        host->FailGetExtraString("GameId", "android.os.BadParcelableException: GameId");
        HttpTest::TestServer server([](const HttpTest::Received&) {
            return Json(R"({"status":200,"message":"ok","result":{"currentBalance":"5"}})");
        });
        Extras(server.Url(""), "u1", "4");
        Engine::LogCapture log;
        StartClient();
        // The failed extra reads as "": the others are stored and the empty
        // game id opens the second game screen.
        ASSERT_TRUE(RunUntil([&] { return Scene() == Scenes::JungleIndex; }));
        EXPECT_TRUE(log.Contains("android.os.BadParcelableException: GameId"));
        EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::userId), "u1");
        EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::GameId), "");
        EXPECT_EQ(server.Requests().size(), 1u);
        host->FailGetExtraString("GameId", "");
        runtime.reset();
    }
}

TEST_F(Launch, NoExtrasWithAStoredUserIdAsksAtTheBarePath)
{
    PlayerPrefs::SetString(PrefKeys::userId, "stored");
    // Seeding the user id was itself recorded. From here on the list holds only the client's
    // writes, and staying empty shows that absent extras do not overwrite stored values.
    writes.clear();
    host->SetExtras(std::nullopt);
    Engine::LogCapture log;
    StartClient();
    // No base URL came with the launch: the request goes to "/auth/login"
    // alone, which cannot be sent, and the screen says so instead of freezing.
    ASSERT_TRUE(RunUntil([&] { return log.Contains("balance request to /auth/login failed (attempt 1)"); }));
    EXPECT_TRUE(writes.empty());
    ASSERT_TRUE(RunUntil([&] { return Showing("cannot be reached"); }));
}

TEST_F(Launch, AGameAddressAskingForAnotherEngineIoRevisionStopsHereAndSaysWhy)
{
    // This server would let the player in, so the empty request list below proves that the address
    // is checked before the login is sent.
    HttpTest::TestServer server([](const HttpTest::Received&) {
        return Json(R"({"status":200,"message":"ok","result":{"currentBalance":"5"}})");
    });
    host->SetExtras(
        Engine::ScriptedHost::Extras{{"userId", "u1"},
                                     {"url", server.Url("")},
                                     {"GameId", "4"},
                                     {"socketUrl", "ws://127.0.0.1:1/socket.io/?EIO=4&transport=websocket"}});
    Engine::LogCapture log;
    StartClient();
    ASSERT_TRUE(RunUntil([&] { return Showing("Engine.IO revision 3"); }));
    EXPECT_TRUE(Showing("revision 4")) << Shown();
    // Long enough for three retries, which would repeat the log line or send a request if this
    // stop were treated like a failed attempt.
    runtime->Advance(3 * SocketIO::SplashScreenScript::kRetrySeconds);
    // No game screen, so no socket and no reload loop: one line, and the
    // screen keeps saying why.
    EXPECT_EQ(log.Count("must accept Engine.IO revision 3"), 1u);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(Scene(), Scenes::LaunchIndex);
    EXPECT_TRUE(Showing("Engine.IO revision 3"));
    EXPECT_EQ(host->Count("finish"), 0u);
}

TEST_F(Launch, WithoutAUserIdTheScreenWaitsAndSaysSoOnce)
{
    struct Case {
        const char* what;
        bool extras;
    };
    for (const Case& c : {Case{"no extras bundle", false}, Case{"empty user id", true}}) {
        SCOPED_TRACE(c.what);
        writes.clear();
        // Forgets the keys of the previous pass, above all a user id that would end the wait. The
        // write observer stays in force, as the writes expected below show.
        PlayerPrefs::UseMemory();
        HttpTest::TestServer server([](const HttpTest::Received&) { return Json("{}"); });
        if (c.extras)
            Extras(server.Url(""), "", "4");
        else
            host->SetExtras(std::nullopt);
        Engine::LogCapture log;
        StartClient();
        // The missing id is met over and over during these frames, yet it may be logged only once.
        runtime->RunFrames(120);
        EXPECT_EQ(log.Count("no user id stored yet"), 1u);
        EXPECT_TRUE(server.Requests().empty());
        EXPECT_EQ(Scene(), Scenes::LaunchIndex);
        // An empty user id is stored like any other extra, so the wait depends on the stored value
        // and not on whether the key exists.
        if (c.extras)
            EXPECT_EQ(writes, (std::vector<std::string>{"socketurl", "userId", "GameId"}));
        else
            EXPECT_TRUE(writes.empty());

        // A user id stored later ends the wait; the request goes to the
        // base the extras gave.
        if (c.extras) {
            // The waiting client picks the id up from the preferences without a restart. Only the
            // pass with extras can check this, since the other has no base address that leads to
            // this server.
            PlayerPrefs::SetString(PrefKeys::userId, "late");
            ASSERT_TRUE(RunUntil([&] { return !server.Requests().empty(); }));
            EXPECT_EQ(server.Requests()[0].body, "userId=late");
        }
        runtime.reset();
    }
}

} // namespace
