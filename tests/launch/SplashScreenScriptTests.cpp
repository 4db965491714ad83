#include "launch/SplashScreenScript.h"

#include "scenes/Scenes.h"
#include "state/PrefKeys.h"
#include "support/FrameLoop.h"
#include "support/TestServer.h"

#include "engine/base/Log.h"
#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/host/RecordingHost.h"
#include "engine/prefs/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::PlayerPrefs;

class Launch : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlayerPrefs::UseMemory();
        PlayerPrefs::SetWriteObserver([this](std::string_view key) { writes.emplace_back(key); });
        Engine::HostBridge::SetCurrent(host);
    }
    void TearDown() override
    {
        runtime.reset();
        Engine::HostBridge::SetCurrent(nullptr);
        PlayerPrefs::SetWriteObserver(nullptr);
        PlayerPrefs::UseMemory();
    }

    void Extras(const std::string& base, const std::string& userId, const std::string& gameId)
    {
        host->SetExtras(Engine::ScriptedHost::Extras{
            {"userId", userId}, {"url", base}, {"GameId", gameId}, {"socketUrl", "ws://127.0.0.1:1/socket.io/?EIO=3&transport=websocket"}});
    }
    // Starts the client on its launch screen, as the front end does.
    void StartClient()
    {
        runtime = std::make_unique<Engine::Runtime>(std::make_shared<Engine::ManualClock>());
        Scenes::RegisterAll();
        Engine::SceneManager::LoadScene(Scenes::LaunchIndex);
        runtime->RunFrames(1);
    }
    bool RunUntil(const std::function<bool()>& condition) { return TestSupport::RunFramesUntil(*runtime, condition); }
    int Scene() const { return Engine::SceneManager::GetActiveScene().buildIndex; }

    std::shared_ptr<Engine::RecordingHost> host = std::make_shared<Engine::RecordingHost>();
    std::unique_ptr<Engine::Runtime> runtime;
    std::vector<std::string> writes;
};

HttpTest::Reply Json(const std::string& body) { return {200, body, {{"Content-Type", "application/json"}}, "", false}; }

TEST_F(Launch, KnownPlayerStoresTheAnswerInOrderAndOpensTheGameForItsId)
{
    struct Case {
        std::string gameId;
        int scene;
    };
    for (const Case& c : std::vector<Case>{{"4", Scenes::GameIndex}, {"5", Scenes::JungleIndex}, {"", Scenes::JungleIndex}}) {
        SCOPED_TRACE("GameId \"" + c.gameId + "\"");
        writes.clear();
        HttpTest::TestServer server([](const HttpTest::Received&) {
            return Json(R"({"status":200,"message":"ok","result":{"currentBalance":"1234.50","isCoinSeller":false,)"
                        R"("name":"Asha","gameId":"g-77","storeId":"s-9","extra":1}})");
        });
        Extras(server.Url(""), "u1", c.gameId);
        Engine::LogCapture log;
        StartClient();
        ASSERT_TRUE(RunUntil([&] { return Scene() == c.scene; }));

        auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].target, "/auth/login");
        EXPECT_EQ(requests[0].Header("content-type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(requests[0].body, "userId=u1");

        EXPECT_EQ(writes, (std::vector<std::string>{"socketurl", "userId", "GameId", "currentBalance", "gameId",
                                                    "GameIdSaved", "storeId", "name"}));
        EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::currentBalance), "1234.50");
        EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::gameId), "g-77");
        EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::GameIdSaved), c.gameId);
        EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::storeId), "s-9");
        EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::name), "Asha");
        EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::socketurl), "ws://127.0.0.1:1/socket.io/?EIO=3&transport=websocket");
        EXPECT_TRUE(log.Contains("Data Recieved successfully.... {\"status\":200"));
        EXPECT_EQ(host->Count("finish"), 0u);
        runtime.reset();
    }
}

TEST_F(Launch, RefusedPlayerSeesTheMessageAndTheApplicationCloses)
{
    // The refusal may come with an HTTP error status as well: the body is read either way.
    for (int httpStatus : {200, 400}) {
        SCOPED_TRACE(httpStatus);
        host->ClearCalls();
        HttpTest::TestServer server([httpStatus](const HttpTest::Received&) {
            return HttpTest::Reply{httpStatus, R"({"status":400,"message":"Player blocked","result":{}})", {}, "", false};
        });
        Extras(server.Url(""), "u1", "4");
        StartClient();
        ASSERT_TRUE(RunUntil([&] { return host->Count("finish") == 1; }));
        host->RunPending();
        EXPECT_EQ(host->Toasts(), std::vector<std::string>{"Player blocked"});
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
    host->RunPending();
    EXPECT_TRUE(host->Toasts().empty());
    EXPECT_EQ(Scene(), Scenes::LaunchIndex);
}

TEST_F(Launch, FailedTransferOrUnreadableAnswerLeavesTheScreenIdle)
{
    int closedPort = 0;
    {
        HttpTest::TestServer gone([](const HttpTest::Received&) { return Json("{}"); });
        closedPort = gone.Port();
    }
    Engine::LogCapture log;
    Extras("http://127.0.0.1:" + std::to_string(closedPort), "u1", "4");
    StartClient();
    ASSERT_TRUE(RunUntil([&] { return log.Contains("balance request failed"); }));

    HttpTest::TestServer garbage([](const HttpTest::Received&) { return Json("<html>oops</html>"); });
    runtime.reset();
    Extras(garbage.Url(""), "u1", "4");
    StartClient();
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Exception: "); }));
    runtime->RunFrames(30);
    EXPECT_EQ(Scene(), Scenes::LaunchIndex);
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
        PlayerPrefs::UseMemory();
        HttpTest::TestServer server([](const HttpTest::Received&) { return Json("{}"); });
        if (c.extras)
            Extras(server.Url(""), "", "4");
        else
            host->SetExtras(std::nullopt);
        Engine::LogCapture log;
        StartClient();
        runtime->RunFrames(120);
        EXPECT_EQ(log.Count("no user id stored yet"), 1u);
        EXPECT_TRUE(server.Requests().empty());
        EXPECT_EQ(Scene(), Scenes::LaunchIndex);
        if (c.extras)
            EXPECT_EQ(writes, (std::vector<std::string>{"socketurl", "userId", "GameId"}));
        else
            EXPECT_TRUE(writes.empty());

        // A user id stored later ends the wait; the request goes to the
        // base the extras gave.
        if (c.extras) {
            PlayerPrefs::SetString(PrefKeys::userId, "late");
            ASSERT_TRUE(RunUntil([&] { return !server.Requests().empty(); }));
            EXPECT_EQ(server.Requests()[0].body, "userId=late");
        }
        runtime.reset();
    }
}

} // namespace
