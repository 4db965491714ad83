#pragma once
// The whole game screen on the manual clock, talking to a scripted socket
// peer: the scene builder's real screen (table, boards, overlays), the real
// socket component connected to an in-process WebSocket server on
// 127.0.0.1 that speaks Engine.IO revision 3, the recording host and a log
// capture. A stand-in launch screen (build position 0) opens the game screen
// again at once, as the real one does after its balance answer.
//
// Server events are made deterministic in frames: Deliver() sends them,
// waits (in real time, bounded) until the socket's receive thread has
// queued them, then runs exactly one frame, which delivers them all. Frames
// run at 64 per second so that every step of the manual clock is exact.

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/ui/Text.h"
#include "engine/host/HostBridge.h"
#include "engine/host/RecordingHost.h"
#include "engine/json/Json.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/Zorel_ServerResponse.h"
#include "game/Zorel_Timer.h"
#include "game/Zorel_UiHandler.h"
#include "net/socket/SocketIOComponent.h"
#include "scenes/GameScene.h"
#include "support/LoopbackWsServer.h"
#include "support/Need.h"

namespace GameScreenTest {

using Strings = std::vector<std::string>;

inline constexpr double kFps = 64.0;
inline constexpr double kFrame = 1.0 / kFps;

class Screen : public ::testing::Test {
protected:
    void SetUp() override
    {
        Engine::PlayerPrefs::UseMemory();
        Engine::PlayerPrefs::SetString("userId", "me");
        Engine::PlayerPrefs::SetString("GameId", "4");
        Engine::PlayerPrefs::SetString("GameIdSaved", "4");
        Engine::PlayerPrefs::SetString("storeId", "store7");
        Engine::PlayerPrefs::SetString("currentBalance", "1000");
        previousHost = Engine::HostBridge::SetCurrent(host);
        runtime = std::make_unique<Engine::Runtime>(clock);
        Engine::SceneManager::RegisterScene(0, "Launch", [this] {
            ++launches;
            Engine::SceneManager::LoadScene(Engine::PlayerPrefs::GetString("GameId") == "4" ? 1 : 2);
        });
        Engine::SceneManager::RegisterScene(1, "Zorel", [] { Scenes::BuildGameScene(1); });
        Engine::SceneManager::RegisterScene(2, "ZorelJungle", [] { Scenes::BuildGameScene(2); });
        Engine::SceneManager::RegisterScene(3, "MainScene", [] {});
    }

    void TearDown() override
    {
        runtime.reset();
        Engine::HostBridge::SetCurrent(previousHost);
        Engine::PlayerPrefs::UseMemory();
    }

    // Starts the peer and the socket (reconnecting at once when dropped),
    // opens the game screen, and waits until the first open has registered
    // the player from that screen, without a restart.
    void Open(int buildIndex = 1)
    {
        Engine::Testing::LoopbackWsServer::Options options;
        options.greeting = {Packet("s1"), "40"};
        options.answer = [](const std::string& text) { return text == "2" ? Strings{"3"} : Strings{}; };
        peer = std::make_unique<Engine::Testing::LoopbackWsServer>(std::move(options));
        Engine::PlayerPrefs::SetString("socketurl", peer->Url("/socket.io/?EIO=3&transport=websocket"));
        socket = Engine::GameObject::Create("SocketIOComponents")
                     ->AddComponent<SocketIO::SocketIOComponent>(
                         [](SocketIO::SocketIOComponent& s) { s.reconnectDelay = 0; });
        Engine::SceneManager::LoadScene(buildIndex);
        ASSERT_TRUE(FramesUntil([&] { return Count("RegisterPlayer") >= 1 && !socket->MyScoketDisconnected; }));
        runtime->RunFrames(2, kFps);
        sentBefore = Sent().size();
    }

    // ---- Driving.
    bool FramesUntil(const std::function<bool()>& condition)
    {
        return Engine::Testing::WaitUntil([&] {
            runtime->RunFrames(1, kFps);
            return condition();
        });
    }
    // Sends server events (each "42[...]" text) and runs the one frame that
    // delivers them.
    void Deliver(const Strings& packets)
    {
        for (const auto& packet : packets)
            peer->Send(packet);
        const std::string sid = "flush" + std::to_string(++flushes);
        peer->Send(Packet(sid));
        ASSERT_TRUE(Engine::Testing::WaitUntil([&] { return socket->sid() == sid; }));
        runtime->RunFrames(1, kFps);
    }
    void Deliver(const std::string& name, const boost::json::value& payload = boost::json::object{})
    {
        Deliver(Strings{Event(name, payload)});
    }
    static std::string Event(const std::string& name, const boost::json::value& payload = boost::json::object{})
    {
        return "42" + Engine::Json::Serialize(boost::json::array{boost::json::value(name), payload});
    }
    void Advance(double seconds) { runtime->Advance(seconds, kFps); }
    void Frames(int count) { runtime->RunFrames(count, kFps); }
    // A press at the centre of the named object, delivered in the next frame.
    void Press(const std::string& name)
    {
        std::string error;
        ASSERT_TRUE(runtime->QueuePress(name, &error)) << error;
        Frames(1);
    }
    // The round start as the server sends it.
    void StartRound() { Deliver("OnTimerStart"); }

    // ---- Reading.
    // Socket.IO frames the client sent since Open() (pings left out).
    Strings Sent() const
    {
        Strings sent;
        for (auto& text : peer->Received()) {
            if (text != "2")
                sent.push_back(text);
        }
        return sent;
    }
    Strings SentSinceOpen() const
    {
        Strings all = Sent();
        return Strings(all.begin() + static_cast<std::ptrdiff_t>(std::min(sentBefore, all.size())), all.end());
    }
    size_t Count(const std::string& eventName) const
    {
        const std::string head = "42[\"" + eventName + "\"";
        auto all = Sent();
        return static_cast<size_t>(
            std::count_if(all.begin(), all.end(), [&](const std::string& s) { return s.rfind(head, 0) == 0; }));
    }
    // Waits (real time, bounded) for `count` frames of `eventName` since Open().
    bool SentWithin(const std::string& eventName, size_t count)
    {
        return Engine::Testing::WaitUntil([&] { return Since(eventName).size() >= count; },
                                          std::chrono::milliseconds(5000));
    }
    // Waits (real time, bounded) until the peer has every frame the game
    // sent so far, so that a frame missing there was never sent rather than
    // still on its way: a marker goes out last, and the frames of one thread
    // keep their order.
    bool PeerCaughtUp()
    {
        const std::string marker = "caughtUp" + std::to_string(++markers);
        socket->Emit(marker);
        return Engine::Testing::WaitUntil([&] { return Count(marker) == 1; });
    }
    Strings Since(const std::string& eventName) const
    {
        const std::string head = "42[\"" + eventName + "\"";
        Strings found;
        for (auto& s : SentSinceOpen()) {
            if (s.rfind(head, 0) == 0)
                found.push_back(s);
        }
        return found;
    }

    Engine::GameObject* Object(const std::string& name) const
    {
        for (Engine::GameObject* object : Engine::AllObjects()) {
            if (object->name() == name)
                return object;
        }
        ADD_FAILURE() << "no object " << name;
        return nullptr;
    }
    // The component T of object `name`; a missing one fails this test by name.
    template <class T>
    T& Need(const std::string& name) const
    {
        Engine::GameObject& object = TestSupport::Need(Object(name), name);
        return TestSupport::Need(object.GetComponent<T>(), name);
    }
    bool Shown(const std::string& name) const
    {
        Engine::GameObject* object = Object(name);
        return object != nullptr && object->activeInHierarchy();
    }
    std::string TextOf(const std::string& name) const
    {
        Engine::GameObject* object = Object(name);
        auto* label = object != nullptr ? object->GetComponent<Engine::UI::Text>() : nullptr;
        return label != nullptr ? label->text : std::string("<no text>");
    }
    Zorel::UI::Zorel_UiHandler& Table() const { return Zorel::UI::Zorel_UiHandler::Instance.Require(); }
    Zorel::Gameplay::Zorel_Timer& Timer() const { return Zorel::Gameplay::Zorel_Timer::Instance.Require(); }

    static std::string Packet(const std::string& sid)
    {
        return R"(0{"sid":")" + sid + R"(","upgrades":[],"pingInterval":25000,"pingTimeout":60000})";
    }

    // Declared first so that they outlive the runtime and the socket's
    // threads, which may call into them until the socket is destroyed.
    std::unique_ptr<Engine::Testing::LoopbackWsServer> peer;
    Engine::LogCapture log;
    std::shared_ptr<Engine::ManualClock> clock = std::make_shared<Engine::ManualClock>();
    std::shared_ptr<Engine::RecordingHost> host = std::make_shared<Engine::RecordingHost>();
    std::shared_ptr<Engine::HostBridge> previousHost;
    std::unique_ptr<Engine::Runtime> runtime;
    SocketIO::SocketIOComponent* socket = nullptr;
    int launches = 0;
    int flushes = 0;
    int markers = 0;
    size_t sentBefore = 0;
};

} // namespace GameScreenTest
