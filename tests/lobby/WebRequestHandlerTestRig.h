#pragma once
// What the lobby's tests share: a runtime on the manual clock, the recording
// host, an empty in-memory preference store, a loopback HTTP server whose
// address the host settings point at, a private data folder, and a
// WebRequestHandler in the scene. Waits are bounded in real time.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/base/DataFolders.h"
#include "engine/base/Log.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/host/RecordingHost.h"
#include "engine/http/MainClient.h"
#include "engine/prefs/PlayerPrefs.h"
#include "lobby/net/FormAnswers.h"
#include "lobby/net/WebRequestHandler.h"
#include "state/HostSettings.h"
#include "state/UserDetail.h"
#include "support/FrameLoop.h"
#include "support/TestServer.h"

namespace LobbyTest {

using HttpTest::Received;
using HttpTest::Reply;

inline Reply Json(std::string body, int status = 200)
{
    return Reply{status, std::move(body), {{"Content-Type", "application/json"}}, {}, false};
}

// An answer cut off in the middle: the client sees the connection break.
inline Reply Broken()
{
    Reply reply;
    reply.raw = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\ncut";
    return reply;
}

class LobbyRig : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousHost = Engine::HostBridge::SetCurrent(host);
        Engine::PlayerPrefs::UseMemory();
        UserDetail::Clear();
        dataFolder = std::filesystem::temp_directory_path() /
                     ("zorel-lobby-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::remove_all(dataFolder);
        Engine::DataFolders::SetPersistentDataPath(dataFolder);
        HostSettings::Current().accountHost = "127.0.0.1:" + std::to_string(server.Port());
        HostSettings::Current().guestEmail = "guest@zorel.test";
        client =
            Engine::GameObject::Create("WebRequestHandler")->AddComponent<Com::Kolvar::WebUtils::WebRequestHandler>();
    }

    void TearDown() override
    {
        using Com::Kolvar::WebUtils::FormAnswers;
        FormAnswers::SignUpAccepted.Clear();
        FormAnswers::SignUpRefused.Clear();
        FormAnswers::LoginAccepted.Clear();
        FormAnswers::LoginRefused.Clear();
        FormAnswers::PasswordReset.Clear();
        FormAnswers::UpiAccountAnswered.Clear();
        FormAnswers::BankAccountSaved.Clear();
        FormAnswers::WithdrawAccepted.Clear();
        FormAnswers::EmailVerified.Clear();
        FormAnswers::EmailRefused.Clear();
        FormAnswers::ResetCodeSent.Clear();
        FormAnswers::PayoutAccountsFetched.Clear();
        server.Stop();
        Engine::HostBridge::SetCurrent(previousHost);
        HostSettings::Current() = HostSettings{};
        UserDetail::Clear();
        Engine::PlayerPrefs::UseMemory();
        std::error_code ignored;
        std::filesystem::remove_all(dataFolder, ignored);
    }

    // The toasts shown so far, once the host's UI thread has run.
    std::vector<std::string> Toasts()
    {
        host->RunPending();
        return host->Toasts();
    }

    // The server's answer to every request from now on.
    void Answer(std::function<Reply(const Received&)> handler)
    {
        std::lock_guard lock(handlerMutex);
        reply = std::move(handler);
    }
    void Answer(Reply fixed)
    {
        Answer([fixed](const Received&) { return fixed; });
    }

    // Runs frames until `condition` holds; false after 10 s of real time.
    bool RunUntil(const std::function<bool()>& condition) { return TestSupport::RunFramesUntil(runtime, condition); }
    // Runs frames until `count` requests arrived and every transfer had
    // the frames it needs to be handled.
    bool RunUntilRequests(size_t count)
    {
        if (!RunUntil([&] { return server.Requests().size() >= count; }))
            return false;
        return SettleTransfers();
    }
    // A transfer that got its answer ends within a few polls; this runs
    // frames until nothing is in flight.
    bool SettleTransfers()
    {
        return RunUntil([&] {
            auto* http = Engine::Http::MainClient();
            return http == nullptr || http->ActiveCount() == 0;
        });
    }

    std::shared_ptr<Engine::ManualClock> clock = std::make_shared<Engine::ManualClock>();
    Engine::Runtime runtime{clock};
    std::shared_ptr<Engine::RecordingHost> host = std::make_shared<Engine::RecordingHost>();
    std::shared_ptr<Engine::HostBridge> previousHost;
    std::mutex handlerMutex;
    std::function<Reply(const Received&)> reply = [](const Received&) { return Json("{}"); };
    HttpTest::TestServer server{[this](const Received& request) {
        std::function<Reply(const Received&)> current;
        {
            std::lock_guard lock(handlerMutex);
            current = reply;
        }
        return current(request);
    }};
    std::filesystem::path dataFolder;
    Com::Kolvar::WebUtils::WebRequestHandler* client = nullptr;
    Engine::LogCapture log;
    static inline std::atomic<int> serial{0};
};

} // namespace LobbyTest
