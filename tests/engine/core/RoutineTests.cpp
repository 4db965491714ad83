/*
 * Drives coroutines frame by frame on a hand-moved clock and checks when they resume, how they end
 * and when their frames are freed. A component starts a routine and owns it; the returned handle
 * tells whether it is running, finished or stopped. Several routines hold a guard object in their
 * frame, so the shared release counter shows the moment that frame is destroyed. Starting runs a
 * routine up to its first wait at once, and later steps need the runtime to run frames. Timings
 * assume 60 frames per second.
 */
#include "engine/core/Routine.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "engine/base/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "support/Need.h"

namespace CoreTests {
namespace {

using namespace Engine;

// Adds nothing to Component; it is there to own routines.
struct Host : Component {};

class RoutineTest : public RuntimeTest {
protected:
    GameObject* object = GameObject::Create("host");
    // Initialised from the member above, so the two must stay in this order. Both need the runtime
    // from the base class to exist already.
    Host* host = object->AddComponent<Host>();
};

// Frames until `handle` stops running (bounded), counting from now.
int FramesUntilDone(Runtime& runtime, const RoutineHandle& handle, int bound = 1000)
{
    // RunFrames returns how many frames it ran, which is what gets added up. A routine that is
    // already done gives 0; reaching the bound means it was still running.
    int frames = 0;
    while (handle.IsRunning() && frames < bound)
        frames += runtime.RunFrames(1);
    return frames;
}

struct WaitCase {
    const char* label;
    // A factory and not a ready routine, so the coroutine is made just before its case starts it.
    std::function<Routine()> make;
    int frames; // at 60 fps with timeScale 0.5
};

Routine Game(double seconds) { co_await WaitForSeconds(seconds); }
Routine Real(double seconds) { co_await WaitForSecondsRealtime(seconds); }
// A count of 0 skips the loop, so the routine finishes while it is being started. Parent uses this
// to await something already done.
Routine Frames(int count)
{
    for (int i = 0; i < count; ++i)
        co_await NextFrame{};
}

TEST_F(RoutineTest, GameTimeWaitsFollowTheScaleRealTimeWaitsDoNot)
{
    // At half speed one second of game time takes two real seconds, 120 frames, while one real
    // second stays at 60.
    Time::SetTimeScale(0.5f);
    const WaitCase cases[] = {
        {"1 s of game time", [] { return Game(1.0); }, 120},
        {"1 s of real time", [] { return Real(1.0); }, 60},
        {"0.5 s of game time", [] { return Game(0.5); }, 60},
        {"a zero wait is one frame", [] { return Game(0.0); }, 1},
        {"a negative wait is one frame", [] { return Real(-3.0); }, 1},
        {"three next frames", [] { return Frames(3); }, 3},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.label);
        RoutineHandle handle = host->StartCoroutine(c.make());
        // Holds for the zero and negative waits too: they still suspend, and resume in the next
        // frame.
        ASSERT_TRUE(handle.IsRunning());
        EXPECT_EQ(FramesUntilDone(runtime, handle), c.frames);
        EXPECT_TRUE(handle.IsFinished());
    }
}

TEST_F(RoutineTest, StartingRunsUpToTheFirstWait)
{
    std::vector<std::string> steps;
    // A coroutine lambda reads its captures from the lambda object, not from the coroutine frame.
    // That is why the callable itself is handed over here and not the routine it returns: the
    // object has to live as long as the routine does.
    host->StartCoroutine([&]() -> Routine {
        steps.push_back("before");
        co_await NextFrame{};
        steps.push_back("after");
    });
    EXPECT_EQ(steps, (std::vector<std::string>{"before"}));
    runtime.RunFrames(1);
    EXPECT_EQ(steps, (std::vector<std::string>{"before", "after"}));
}

Routine Holding(int* released, bool* resumed)
{
    // Lives in the coroutine frame, so its destructor runs when the frame is destroyed, even
    // though the routine never gets past the wait.
    Released guard(*released);
    co_await WaitForSeconds(1000.0);
    *resumed = true;
}

// One way to end a routine from outside, given the owning object, the component and the handle, of
// which a case uses what it needs.
struct EndCase {
    const char* label;
    std::function<void(GameObject&, Host&, const RoutineHandle&)> end;
};

TEST_F(RoutineTest, ARoutineEndsWithItsOwnerAndItsFrameIsReleased)
{
    // The scene builds nothing, but it must be registered or the scene load case would be refused.
    SceneManager::RegisterScene(0, "Next", [] {});
    const EndCase cases[] = {
        {"StopAllCoroutines", [](GameObject&, Host& h, const RoutineHandle&) { h.StopAllCoroutines(); }},
        {"StopCoroutine", [](GameObject&, Host& h, const RoutineHandle& r) { h.StopCoroutine(r); }},
        {"deactivating the object", [](GameObject& o, Host&, const RoutineHandle&) { o.SetActive(false); }},
        {"deactivating a parent", [](GameObject& o, Host&, const RoutineHandle&) { o.parent()->SetActive(false); }},
        {"destroying the object", [](GameObject& o, Host&, const RoutineHandle&) { Destroy(&o); }},
        {"destroying the component", [](GameObject&, Host& h, const RoutineHandle&) { Destroy(&h); }},
        {"a scene load", [](GameObject&, Host&, const RoutineHandle&) { SceneManager::LoadScene(0); }},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.label);
        GameObject* parent = GameObject::Create("parent");
        GameObject* owner = GameObject::Create("owner", parent);
        Host* component = owner->AddComponent<Host>();
        // The counter belongs to the fixture and is shared by all cases, so it starts again from
        // zero.
        released = 0;
        bool resumed = false;
        RoutineHandle handle = component->StartCoroutine(Holding(&released, &resumed));
        runtime.RunFrames(1);
        ASSERT_EQ(released, 0);

        // The scene load destroys the parent as well, so the cleanup below cannot rely on a raw
        // pointer. The weak reference is taken before the case runs.
        const WeakRef<GameObject> parentRef = parent;
        c.end(*owner, *component, handle);
        // Destruction and scene loads take effect during a frame, not at the call, so one frame
        // runs before the checks.
        runtime.RunFrames(1);
        EXPECT_EQ(released, 1);
        EXPECT_TRUE(handle.IsStopped());
        clock->Advance(2000.0);
        runtime.RunFrames(1);
        EXPECT_FALSE(resumed);
        Destroy(parentRef.Get());
        runtime.RunFrames(1);
    }
}

TEST_F(RoutineTest, AnInactiveOwnerRefusesToStartRoutines)
{
    LogCapture log;
    object->SetActive(false);
    // The refused start returns a handle that tests as false, and says why in the log.
    EXPECT_FALSE(host->StartCoroutine(Frames(1)));
    EXPECT_TRUE(log.Contains("Coroutine couldn't be started because the game object 'host' is inactive!"));
}

// The network watch's pattern: stop everything of the owner, itself
// included, then start a fresh watch.
struct Watch : Component {
    int* released = nullptr;
    std::vector<std::string>* steps = nullptr;
    int generation = 0;

    Routine Run(int gen)
    {
        // Counts the release of this generation's frame, which lets the test tell a freed frame
        // from one merely marked as stopped.
        Released guard(*released);
        co_await NextFrame{};
        if (gen == 0) {
            // This stops the very routine that is executing. Its frame cannot be destroyed under
            // running code, so it goes on to its next wait and is destroyed there; "generation 0
            // resumed" is never written.
            StopAllCoroutines();
            // Must come after the stop, or the fresh routine would be stopped along with the
            // others. It gets a generation of 1 and so skips this branch.
            StartCoroutine(Run(gen + 1));
            steps->push_back("ran on after the stop");
        }
        co_await NextFrame{};
        steps->push_back("generation " + std::to_string(gen) + " resumed");
        co_await WaitForSeconds(1000.0);
    }
};

TEST_F(RoutineTest, ARoutineMayStopItsOwnersRoutinesItselfIncluded)
{
    std::vector<std::string> steps;
    Watch* watch = object->AddComponent<Watch>([&](Watch& w) {
        w.released = &released;
        w.steps = &steps;
    });
    // In the first frame generation 0 resumes, stops itself and the sibling, and starts generation
    // 1. That one needs two more frames to reach its "resumed" line and then stays in the long
    // wait, so the release count remains 1.
    RoutineHandle first = watch->StartCoroutine(watch->Run(0));
    RoutineHandle sibling = watch->StartCoroutine(Frames(100));
    runtime.RunFrames(1);
    EXPECT_TRUE(first.IsStopped());
    EXPECT_TRUE(sibling.IsStopped());
    EXPECT_EQ(released, 1) << "the stopped frame is destroyed at its next wait";
    runtime.RunFrames(3);
    EXPECT_EQ(steps, (std::vector<std::string>{"ran on after the stop", "generation 1 resumed"}));
    EXPECT_EQ(released, 1) << "the fresh routine is still waiting";
}

Routine Child(std::vector<std::string>* steps, double seconds)
{
    steps->push_back("child begins");
    co_await WaitForSeconds(seconds);
    steps->push_back("child ends");
}

// Shows three kinds of wait: on a child routine directly, on the handle of a routine started
// separately, and on one that is already finished. The first takes 0.5 s, 30 frames, and the
// second 0.25 s, 15 more. The last adds none, so the total stays at 45.
Routine Parent(Host* host, std::vector<std::string>* steps)
{
    co_await Child(steps, 0.5);
    steps->push_back("parent after child at frame " + std::to_string(Time::frameCount()));
    RoutineHandle other = host->StartCoroutine(Child(steps, 0.25));
    co_await other;
    steps->push_back("parent after handle at frame " + std::to_string(Time::frameCount()));
    co_await host->StartCoroutine(Frames(0));
    steps->push_back("a finished routine is no wait");
}

TEST_F(RoutineTest, NestedWaitsResumeTheParentInTheFrameTheChildEnds)
{
    std::vector<std::string> steps;
    RoutineHandle parent = host->StartCoroutine(Parent(host, &steps));
    EXPECT_EQ(FramesUntilDone(runtime, parent), 45);
    EXPECT_EQ(steps, (std::vector<std::string>{"child begins", "child ends", "parent after child at frame 30",
                                               "child begins", "child ends", "parent after handle at frame 45",
                                               "a finished routine is no wait"}));
}

// Waits on a routine that another component may own, with a guard to show when this frame goes
// away.
Routine AwaitForever(int* released, RoutineHandle inner)
{
    Released guard(*released);
    co_await inner;
}

TEST_F(RoutineTest, AWaiterIsStoppedWhenTheRoutineItAwaitsIsStopped)
{
    GameObject* otherObject = GameObject::Create("other");
    Host* other = otherObject->AddComponent<Host>();
    RoutineHandle inner = other->StartCoroutine(Frames(1000));
    RoutineHandle waiter = host->StartCoroutine(AwaitForever(&released, inner));
    runtime.RunFrames(1);
    // Only the inner routine's owner is destroyed; the waiter's host lives on. The waiter is
    // stopped too and its frame freed, as the routine it waits for can no longer finish.
    Destroy(otherObject);
    runtime.RunFrames(1);
    EXPECT_TRUE(inner.IsStopped());
    EXPECT_TRUE(waiter.IsStopped());
    EXPECT_EQ(released, 1);
}

TEST_F(RoutineTest, PredicatesAreCheckedAtOnceThenEveryFrame)
{
    bool open = false;
    int resumed = 0;
    host->StartCoroutine([&]() -> Routine {
        co_await WaitUntil([] { return true; });
        ++resumed; // no wait when already true
        co_await WaitUntil([&] { return open; });
        ++resumed;
        co_await WaitWhile([&] { return open; });
        ++resumed;
    });
    // The first predicate was true at once and cost no frame; the second one holds the routine
    // from there.
    EXPECT_EQ(resumed, 1);
    runtime.RunFrames(3);
    EXPECT_EQ(resumed, 1);
    open = true;
    runtime.RunFrames(1);
    // Opening lets the second wait pass, but the third is checked at once while open is still
    // true, so the count stops at 2 until it turns false.
    EXPECT_EQ(resumed, 2);
    open = false;
    runtime.RunFrames(1);
    EXPECT_EQ(resumed, 3);
}

// The least an awaited operation needs here: a shared object that can say whether it is done.
struct Operation {
    bool done = false;
    bool IsDone() const { return done; }
};

Routine AwaitOperation(std::shared_ptr<Operation> operation)
{
    co_await WaitFor(std::shared_ptr<Operation>{}); // a null operation counts as done
    // The pointer moves into the awaiter, so the wait itself keeps the operation alive and the
    // parameter holds nothing afterwards.
    co_await WaitFor(std::move(operation));
}

TEST_F(RoutineTest, WaitForResumesOnceTheOperationIsDoneAndKeepsItAlive)
{
    auto operation = std::make_shared<Operation>();
    std::weak_ptr<Operation> watched = operation;
    // After the move the test has just the weak pointer. If that has not expired, the routine must
    // be what holds the operation.
    RoutineHandle handle = host->StartCoroutine(AwaitOperation(std::move(operation)));
    runtime.RunFrames(2);
    ASSERT_FALSE(watched.expired());
    EXPECT_TRUE(handle.IsRunning());
    TestSupport::Need(watched, "watched")->done = true;
    runtime.RunFrames(1);
    EXPECT_TRUE(handle.IsFinished());
    EXPECT_TRUE(watched.expired()) << "the finished routine let go of it";
}

TEST_F(RoutineTest, AnExceptionEndsOnlyThatRoutine)
{
    LogCapture log;
    // A thrown exception leaves the routine finished, not stopped. Its locals are destroyed, the
    // message is logged, and the other routine of the same host keeps running.
    RoutineHandle failing = host->StartCoroutine([&]() -> Routine {
        Released guard(released);
        co_await NextFrame{};
        throw std::runtime_error("bad payload");
    });
    RoutineHandle healthy = host->StartCoroutine(Frames(5));
    runtime.RunFrames(1);
    EXPECT_TRUE(failing.IsFinished());
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(log.Contains("Exception in routine: bad payload"));
    EXPECT_TRUE(healthy.IsRunning());
}

} // namespace
} // namespace CoreTests
