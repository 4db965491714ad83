#pragma once
// A runtime on a manual clock, and a journal that test components write
// what happened to, in order.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace CoreTests {

using Journal = std::vector<std::string>;

class RuntimeTest : public ::testing::Test {
protected:
    // Declared before the runtime: components and routine frames write to
    // them while the runtime ends.
    Journal journal;
    int released = 0;
    std::shared_ptr<Engine::ManualClock> clock = std::make_shared<Engine::ManualClock>();
    Engine::Runtime runtime{clock};
};

// Counts its own destructions: a coroutine local that shows its frame was
// released.
struct Released {
    explicit Released(int& counter) : count(&counter) {}
    Released(const Released&) = delete;
    Released& operator=(const Released&) = delete;
    ~Released() { ++*count; }
    int* count;
};

// A rect of `size` centred on `centre` (world units).
inline Engine::GameObject* Box(const std::string& name, Engine::Vector2 centre, Engine::Vector2 size,
                               Engine::GameObject* parent = nullptr)
{
    Engine::GameObject* object = Engine::GameObject::Create(name, parent);
    object->transform().localPosition = centre;
    object->transform().size = size;
    return object;
}

} // namespace CoreTests
