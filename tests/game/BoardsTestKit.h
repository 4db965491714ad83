#pragma once
// A small world for the board tests: a runtime on the manual clock, an empty
// in-memory preference store, the recording host and a log capture, plus a
// game root with the table's timer and betting table and the boards built
// on it by the scene builder.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/ui/Text.h"
#include "engine/host/HostBridge.h"
#include "engine/host/RecordingHost.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/Zorel_Timer.h"
#include "game/Zorel_UiHandler.h"
#include "scenes/GameSceneBoards.h"
#include "support/Need.h"

namespace BoardsTest {

class World : public ::testing::Test {
protected:
    void SetUp() override
    {
        Engine::PlayerPrefs::UseMemory();
        Engine::PlayerPrefs::SetString("userId", "me");
        Engine::PlayerPrefs::SetString("GameId", "4");
        previousHost = Engine::HostBridge::SetCurrent(host);
        runtime = std::make_unique<Engine::Runtime>(clock);
    }

    void TearDown() override
    {
        runtime.reset();
        Engine::HostBridge::SetCurrent(previousHost);
        Engine::PlayerPrefs::UseMemory();
    }

    // The table's timer and betting table on a root, then the boards.
    void BuildBoards(int buildIndex = 1)
    {
        root = Engine::GameObject::Create("GameRoot");
        timer = root->AddComponent<Zorel::Gameplay::Zorel_Timer>();
        table = Engine::GameObject::Create("Zorel_UiHandler", root)->AddComponent<Zorel::UI::Zorel_UiHandler>();
        Scenes::BuildGameBoards(root, buildIndex);
        runtime->RunFrames(1);
    }

    // The object named `name` under the root, active or not (fails the test when absent).
    Engine::GameObject* Object(const std::string& name) const
    {
        Engine::GameObject* object = root->FindChild(name);
        EXPECT_NE(object, nullptr) << name;
        return object;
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
    // Runs frames until `seconds` of game time have passed since the call.
    void Advance(double seconds) { runtime->Advance(seconds); }

    Engine::LogCapture log;
    std::shared_ptr<Engine::ManualClock> clock = std::make_shared<Engine::ManualClock>();
    std::shared_ptr<Engine::RecordingHost> host = std::make_shared<Engine::RecordingHost>();
    std::shared_ptr<Engine::HostBridge> previousHost;
    std::unique_ptr<Engine::Runtime> runtime;
    Engine::GameObject* root = nullptr;
    Zorel::Gameplay::Zorel_Timer* timer = nullptr;
    Zorel::UI::Zorel_UiHandler* table = nullptr;
};

} // namespace BoardsTest
