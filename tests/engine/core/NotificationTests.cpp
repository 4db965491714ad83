/*
 * Checks the subscriber list of Action: adding, replacing, removing and invoking, and what happens
 * when the list or a subscriber's object changes in between. Handlers append to a shared vector or
 * raise a counter, so a test sees both who was called and in what order. The component tests need
 * the runtime fixture, because a destroyed object goes away through a frame.
 */
#include "engine/core/Notification.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CoreFixture.h"

namespace CoreTests {
namespace {

using namespace Engine;

struct Listener {
    // Shared by the listeners of a test, so one vector holds the order of calls across them.
    std::vector<std::string>* heard = nullptr;
    std::string label;
    void OnEvent(std::string text) { heard->push_back(label + ":" + text); }
    void OnOther(std::string text) { heard->push_back(label + " other:" + text); }
};

TEST(Action, AssignReplacesEverySubscriberAddAppends)
{
    std::vector<std::string> heard;
    Listener a{&heard, "a"};
    Listener b{&heard, "b"};
    Action<std::string> action;
    action += Bind(&a, &Listener::OnEvent);
    action += Bind(&b, &Listener::OnEvent);
    action.Invoke("1");
    // Plain assignment drops both earlier subscribers, so "2" is heard once, from b alone.
    action = Bind(&b, &Listener::OnOther);
    action.Invoke("2");
    action.Assign({});
    action.Invoke("3");
    EXPECT_EQ(heard, (std::vector<std::string>{"a:1", "b:1", "b other:2"}));
    EXPECT_TRUE(action.Empty());
}

struct RemoveCase {
    const char* label;
    // Builds the callback to remove from the row's own listeners, as these exist only inside the
    // loop.
    std::function<Callback<std::string>(Listener&, Listener&)> removed;
    std::vector<std::string> expected;
};

TEST(Action, RemoveTakesTheSameMethodOnTheSameObjectOnly)
{
    const RemoveCase cases[] = {
        {"same object, same method", [](Listener& a, Listener&) { return Bind(&a, &Listener::OnEvent); }, {"b:x"}},
        {"same method, other object",
         [](Listener&, Listener& b) { return Bind(&b, &Listener::OnOther); },
         {"a:x", "b:x"}},
        {"same object, other method",
         [](Listener& a, Listener&) { return Bind(&a, &Listener::OnOther); },
         {"a:x", "b:x"}},
        {"a new lambda",
         [](Listener&, Listener&) { return Callback<std::string>([](std::string) {}); },
         {"a:x", "b:x"}},
    };
    for (const RemoveCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> heard;
        Listener a{&heard, "a"};
        Listener b{&heard, "b"};
        Action<std::string> action;
        action += Bind(&a, &Listener::OnEvent);
        action += Bind(&b, &Listener::OnEvent);
        // The callback passed here is a new one, so a match must come from the object and method
        // it is bound to, not from being the same Callback variable.
        action -= c.removed(a, b);
        action.Invoke("x");
        EXPECT_EQ(heard, c.expected);
    }
}

TEST(Action, ALambdaIsRemovedThroughACopyOfItsCallback)
{
    int calls = 0;
    Callback<> counted = [&] { ++calls; };
    Action<> action;
    action += counted;
    action += counted;
    // Removes one entry, not both: of the two copies added, one still runs and calls becomes 1.
    EXPECT_TRUE(action.Remove(counted));
    action.Invoke();
    EXPECT_EQ(calls, 1) << "one of the two copies is left";
    EXPECT_TRUE(action.Remove(counted));
    EXPECT_FALSE(action.Remove(counted));
}

TEST(Action, SubscribersChangedDuringInvokeApplyFromTheNextInvoke)
{
    std::vector<std::string> heard;
    Action<> action;
    Callback<> late = [&] { heard.push_back("late"); };
    // Declared before it is assigned so that the lambda can capture it by reference and remove
    // itself.
    Callback<> self;
    self = [&] {
        heard.push_back("self");
        action -= self;
        action += late;
    };
    action += self;
    // Still runs in the first Invoke although "self" has just changed the list; its assignment
    // then replaces everything, the added "late" included. The second Invoke therefore hears only
    // "assigned".
    action += [&] {
        heard.push_back("second");
        action = [&] { heard.push_back("assigned"); };
    };
    action.Invoke();
    EXPECT_EQ(heard, (std::vector<std::string>{"self", "second"}));
    heard.clear();
    action.Invoke();
    EXPECT_EQ(heard, (std::vector<std::string>{"assigned"}));
}

struct Handler : Component {
    int* calls = nullptr;
    void OnEvent() { ++*calls; }
};

class ActionOnComponents : public RuntimeTest {};

TEST_F(ActionOnComponents, AHandlerBoundToADestroyedComponentIsSkipped)
{
    int calls = 0;
    GameObject* object = GameObject::Create("handler");
    // The initializer sets the pointer that OnEvent dereferences, so it must be in place before
    // the first Invoke.
    Handler* handler = object->AddComponent<Handler>([&](Handler& h) { h.calls = &calls; });
    Action<> surviving;
    surviving += Bind(handler, &Handler::OnEvent);
    surviving.Invoke();
    Destroy(object);
    runtime.RunFrames(1);
    surviving.Invoke();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(surviving.Count(), 1u) << "kept until the list changes";
    surviving += [] {};
    // One dead and one new entry would make 2; a count of 1 shows that adding cleared the dead
    // one.
    EXPECT_EQ(surviving.Count(), 1u) << "the dead subscriber is dropped on the next Add";
}

TEST_F(ActionOnComponents, GuardedCallsStopWhenTheComponentDies)
{
    int calls = 0;
    GameObject* object = GameObject::Create("owner");
    Handler* handler = object->AddComponent<Handler>();
    // The lambda holds no component itself; Guard ties it to the handler's life. After the frame
    // the call with 5 does nothing, so calls stays 2 instead of 7.
    auto continuation = handler->Guard([&](int add) { calls += add; });
    continuation(2);
    Destroy(object);
    runtime.RunFrames(1);
    continuation(5);
    EXPECT_EQ(calls, 2);
}

} // namespace
} // namespace CoreTests
