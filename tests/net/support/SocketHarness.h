#pragma once
// The runtime and the socket component as the game screen has them, for the
// socket tests: a manual clock, an in-memory preference store, a log capture
// and a record of every delivered event with the thread it came on.

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/json/Json.h"
#include "engine/prefs/PlayerPrefs.h"
#include "net/socket/SocketIOComponent.h"
#include "support/LoopbackWsServer.h"

namespace SocketIO::Testing {

using Strings = std::vector<std::string>;

// Every delivery of the events it was subscribed to. Thread-safe.
struct Deliveries {
    struct Entry {
        std::string name;
        std::string data;
        bool onMainThread = false;
    };

    SocketIOComponent::EventCallback Record(std::thread::id mainThread)
    {
        return [this, mainThread](const SocketIOEvent& event) {
            std::lock_guard lock(mutex);
            entries.push_back(
                {event.name, Engine::Json::Serialize(event.data), std::this_thread::get_id() == mainThread});
        };
    }

    std::vector<Entry> Of(const std::string& name) const
    {
        std::lock_guard lock(mutex);
        std::vector<Entry> found;
        std::copy_if(entries.begin(), entries.end(), std::back_inserter(found),
                     [&](const Entry& entry) { return entry.name == name; });
        return found;
    }

    Strings DataOf(const std::string& name) const
    {
        Strings data;
        for (const auto& entry : Of(name))
            data.push_back(entry.data);
        return data;
    }

    mutable std::mutex mutex;
    std::vector<Entry> entries;
};

class SocketHarness {
protected:
    SocketHarness() { Engine::PlayerPrefs::UseMemory(); }

    // The component on its scene object "SocketIOComponents", created for
    // `url` stored as "socketurl"; `configure` sets fields as the scene
    // would, before Awake. Reconnects are immediate unless configured.
    SocketIOComponent* Create(const std::string& url, const std::function<void(SocketIOComponent&)>& configure = {})
    {
        Engine::PlayerPrefs::SetString("socketurl", url);
        auto* object = Engine::GameObject::Create("SocketIOComponents");
        return object->AddComponent<SocketIOComponent>([&](SocketIOComponent& component) {
            component.reconnectDelay = 0;
            if (configure)
                configure(component);
        });
    }

    // Runs frames until `condition` holds; false after 10 s of real time.
    bool FramesUntil(const std::function<bool()>& condition)
    {
        return Engine::Testing::WaitUntil([&] {
            runtime.RunFrames(1);
            return condition();
        });
    }

    std::thread::id MainThread() const { return runtime.threadId(); }

    // Before the runtime, so that they outlive the component, whose threads
    // call into them until it is destroyed with the runtime.
    Deliveries deliveries;
    Engine::LogCapture log;
    std::shared_ptr<Engine::ManualClock> clock = std::make_shared<Engine::ManualClock>();
    Engine::Runtime runtime{clock};
};

} // namespace SocketIO::Testing
