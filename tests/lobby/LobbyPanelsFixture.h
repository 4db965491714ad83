#pragma once
// The lobby's wallet panels as the scene builds them, on a manual clock,
// with a recording host, an in-memory preference store and two loopback
// servers standing in for the web services (HTTPS) and the account server
// (HTTP). Replies are set per path; every request is kept.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/base/DataFolders.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/ui/Button.h"
#include "engine/core/ui/InputField.h"
#include "engine/core/ui/Text.h"
#include "engine/host/RecordingHost.h"
#include "engine/http/Http.h"
#include "engine/http/MainClient.h"
#include "engine/prefs/PlayerPrefs.h"
#include "lobby/net/WebRequestHandler.h"
#include "scenes/LobbyPanels.h"
#include "state/HostSettings.h"
#include "state/UserDetail.h"
#include "support/FrameLoop.h"
#include "support/Need.h"
#include "support/TestServer.h"

class LobbyPanelsFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        certificateFolder() = std::filesystem::temp_directory_path() / ("zorel-lobby-ca-" + std::to_string(::getpid()));
        std::filesystem::create_directories(certificateFolder());
        certificates() = HttpTest::TestCertificates::Make(certificateFolder().string(), "IP:127.0.0.1,DNS:localhost");
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(certificateFolder()); }

    void SetUp() override
    {
        Engine::PlayerPrefs::UseMemory();
        UserDetail::Clear();
        previousHost = Engine::HostBridge::SetCurrent(host);
        Engine::Http::SetExtraCaFile(certificates().caFile);
        web = std::make_unique<HttpTest::TestServer>([this](const HttpTest::Received& r) { return Answer(r); },
                                                     &certificates());
        account = std::make_unique<HttpTest::TestServer>([this](const HttpTest::Received& r) { return Answer(r); });
        HostSettings::Current().webHost = "127.0.0.1:" + std::to_string(web->Port());
        HostSettings::Current().accountHost = "127.0.0.1:" + std::to_string(account->Port());
        dataFolder =
            std::filesystem::temp_directory_path() / ("zorel-lobby-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataFolder);
        Engine::DataFolders::SetPersistentDataPath(dataFolder);

        Engine::GameObject::Create("WebRequestHandler")->AddComponent<Com::Kolvar::WebUtils::WebRequestHandler>();
        root = Engine::GameObject::Create("Canvas");
        root->transform().localPosition = {540, 960, 0};
        root->transform().size = {1080, 1920};
        Scenes::BuildLobbyPanels(root);
        runtime.RunFrames(1);
    }

    void TearDown() override
    {
        web.reset();
        account.reset();
        Engine::HostBridge::SetCurrent(previousHost);
        Engine::Http::SetExtraCaFile("");
        HostSettings::Current() = HostSettings{};
        UserDetail::Clear();
        Engine::PlayerPrefs::UseMemory();
        std::filesystem::remove_all(dataFolder);
    }

    // ---- Servers.
    // The reply for requests whose path (without query) is `path`.
    void Reply(const std::string& path, int status, std::string body)
    {
        std::lock_guard lock(replyMutex);
        replies[path] = HttpTest::Reply{status, std::move(body), {}, {}, false};
    }
    // Every request both servers saw with this path, in arrival order.
    std::vector<HttpTest::Received> RequestsTo(const std::string& path) const
    {
        std::vector<HttpTest::Received> out;
        for (const auto* server : {web.get(), account.get()})
            for (const auto& request : server->Requests())
                if (request.target.substr(0, request.target.find('?')) == path)
                    out.push_back(request);
        return out;
    }
    // Runs frames until `count` requests to `path` arrived and, when
    // answered, until the client has had a few frames to handle them.
    bool RunUntilRequests(const std::string& path, size_t count)
    {
        return TestSupport::RunFramesUntil(
                   runtime, [&] { return RequestsTo(path).size() >= count; }, 10.0) &&
               Settle();
    }
    // Frames until no transfer is in flight (bounded), then one more.
    bool Settle()
    {
        auto* client = Engine::Http::MainClient();
        const bool idle = TestSupport::RunFramesUntil(
            runtime, [client] { return client == nullptr || client->ActiveCount() == 0; }, 10.0);
        runtime.RunFrames(2);
        return idle;
    }

    // ---- Scene.
    template <class T>
    T* Get(const std::string& name) const
    {
        Engine::GameObject* object = root->FindChild(name);
        return object != nullptr ? object->GetComponent<T>() : nullptr;
    }
    // The component T of object `name`; a missing one fails this test by name.
    template <class T>
    T& Need(const std::string& name) const
    {
        return TestSupport::Need(Get<T>(name), name);
    }
    std::string TextOf(const std::string& name) const
    {
        auto* text = Get<Engine::UI::Text>(name);
        return text != nullptr ? text->text : std::string("<no text " + name + ">");
    }
    bool Active(const std::string& name) const
    {
        Engine::GameObject* object = root->FindChild(name);
        return object != nullptr && object->activeInHierarchy();
    }
    void Type(const std::string& name, const std::string& text) { Need<Engine::UI::InputField>(name).SetText(text); }
    // Presses the button `name` as a player would, in the next frame.
    void Press(const std::string& name)
    {
        std::string error;
        ASSERT_TRUE(runtime.QueuePress(name, &error)) << error;
        runtime.RunFrames(1);
    }

    Engine::Runtime runtime{std::make_shared<Engine::ManualClock>()};
    std::shared_ptr<Engine::RecordingHost> host = std::make_shared<Engine::RecordingHost>();
    std::unique_ptr<HttpTest::TestServer> web;
    std::unique_ptr<HttpTest::TestServer> account;
    Engine::GameObject* root = nullptr;
    std::filesystem::path dataFolder;

private:
    static std::filesystem::path& certificateFolder()
    {
        static std::filesystem::path folder;
        return folder;
    }
    static HttpTest::TestCertificates& certificates()
    {
        static HttpTest::TestCertificates files;
        return files;
    }
    HttpTest::Reply Answer(const HttpTest::Received& request)
    {
        std::lock_guard lock(replyMutex);
        auto found = replies.find(request.target.substr(0, request.target.find('?')));
        return found != replies.end() ? found->second : HttpTest::Reply{404, "{}", {}, {}, false};
    }

    std::shared_ptr<Engine::HostBridge> previousHost;
    std::mutex replyMutex;
    std::map<std::string, HttpTest::Reply> replies;
};
