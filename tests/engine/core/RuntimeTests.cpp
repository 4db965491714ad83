/*
 * Checks the order of work inside a frame and how the runtime treats time, application events,
 * failing callbacks and its own end. Probe components write each hook they hear to a journal, and
 * the tests compare it whole, so an extra, absent or misplaced call fails. Work is queued between
 * frames and takes effect when the next frame runs. The expected lists put scene building first,
 * then posted actions, presses, Start, Update, services, resumed routines, drawing, end-of-frame
 * waits and destruction. The clock moves by hand, which makes the times exact.
 */
#include "engine/core/Runtime.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "engine/base/Log.h"
#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/ui/Button.h"

namespace CoreTests {
namespace {

using namespace Engine;

// Writes every hook it hears to the journal as "<tag>.<Hook>".
struct Probe : Component {
    // Must be set before Awake, since Note writes through it without a check.
    Journal* journal = nullptr;
    std::string tag = "probe";
    // Optional extra work, run after Update has been noted, so anything it causes comes later in
    // the journal.
    std::function<void(Probe&)> onUpdate;

    void Note(const std::string& what) { journal->push_back(tag + "." + what); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override
    {
        Note("Update");
        if (onUpdate)
            onUpdate(*this);
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause(true)" : "Pause(false)"); }
    void OnApplicationFocus(bool focused) override { Note(focused ? "Focus(true)" : "Focus(false)"); }
    void OnApplicationQuit() override { Note("Quit"); }
};

// Fails in its first hook, to show that the runtime catches and logs it.
struct Thrower : Component {
    void Awake() override { throw std::runtime_error("awake broke"); }
};

// The setup callback runs before Awake: otherwise that hook would find a null journal and the
// default tag. It captures this function's parameters by reference and moves the tag out, so it
// must run once, inside the AddComponent call.
Probe* AddProbe(GameObject* object, Journal& journal, std::string tag)
{
    return object->AddComponent<Probe>([&](Probe& p) {
        p.journal = &journal;
        p.tag = std::move(tag);
    });
}

// Writes nothing when it is started. Its two lines mark where in a frame the two kinds of wait
// resume.
Routine StepRoutine(Journal* journal)
{
    co_await NextFrame{};
    journal->push_back("routine.NextFrame");
    co_await WaitForEndOfFrame{};
    journal->push_back("routine.EndOfFrame");
}

TEST_F(RuntimeTest, OneFrameRunsItsStepsInTheDocumentedOrder)
{
    SceneManager::RegisterScene(0, "Launch", [&] {
        journal.push_back("scene.build");
        GameObject* buttonObject = Box("button", {540, 960}, {100, 100});
        buttonObject->AddComponent<UI::Button>()->onClick += [&] { journal.push_back("button.onClick"); };
        Probe* main = AddProbe(GameObject::Create("main"), journal, "main");
        AddProbe(GameObject::Create("victim"), journal, "victim");
        main->onUpdate = [&](Probe& self) {
            // The first frame counts as 1. Acting in frame 2 alone leaves frame 1 as a plain
            // start-up and gives frame 3 to the routine.
            if (Time::frameCount() != 2)
                return;
            // Destroying marks the object at once: the victim comes after main in the hierarchy
            // and already misses its Update this frame. Its OnDisable and OnDestroy follow after
            // drawing.
            Destroy(GameObject::Find("victim"));
            self.StartCoroutine(StepRoutine(&journal));
        };
    });
    runtime.AddFrameService([&] {
        // Silent in frame 1, so the first expected list shows start-up alone. The draw callback
        // does the same.
        if (Time::frameCount() >= 2)
            journal.push_back("service");
    });
    runtime.SetDrawCallback([&] {
        if (Time::frameCount() >= 2)
            journal.push_back("draw");
    });
    ASSERT_TRUE(SceneManager::LoadScene(0));
    // Posted after the load request, and it runs after the scene has been built and its objects
    // are awake, but before their Start.
    runtime.Post([&] { journal.push_back("posted"); });
    runtime.RunFrames(1);
    EXPECT_EQ(journal, (Journal{"scene.build", "main.Awake", "main.OnEnable", "victim.Awake", "victim.OnEnable",
                                "posted", "main.Start", "victim.Start", "main.Update", "victim.Update"}));

    journal.clear();
    runtime.Post([&] { journal.push_back("posted"); });
    // The button covers 490 to 590 by 910 to 1010, so the press is at its centre. Both the posted
    // action and the click come before Update.
    runtime.QueuePressAt({540, 960});
    runtime.RunFrames(2);
    EXPECT_EQ(journal, (Journal{// frame 2: the victim, marked in main's Update, gets no Update
                                "posted", "button.onClick", "main.Update", "service", "draw", "victim.OnDisable",
                                "victim.OnDestroy",
                                // frame 3
                                "main.Update", "service", "routine.NextFrame", "draw", "routine.EndOfFrame"}));
}

TEST_F(RuntimeTest, StartRunsOnceBeforeTheFirstUpdateAlsoForLateComponents)
{
    GameObject* root = GameObject::Create("root");
    Probe* first = AddProbe(root, journal, "first");
    first->onUpdate = [&](Probe&) {
        if (Time::frameCount() == 1)
            AddProbe(GameObject::Create("late"), journal, "late");
    };
    GameObject* sleeper = GameObject::Create("sleeper");
    // Inactive before the probe is added, so not even Awake runs until the object is activated.
    sleeper->SetActive(false);
    AddProbe(sleeper, journal, "sleeper");

    runtime.RunFrames(2);
    // Activating runs Awake and OnEnable at once, between frames, and Start waits for the next
    // frame. The sleeper was created before the late object, so it is updated before it, although
    // it started later.
    sleeper->SetActive(true);
    runtime.RunFrames(1);

    EXPECT_EQ(journal, (Journal{"first.Awake", "first.OnEnable", "first.Start", "first.Update",
                                // created during Update: Awake at once, Start next frame
                                "late.Awake", "late.OnEnable", "late.Start", "first.Update", "late.Update",
                                // activated between frames; Update follows hierarchy order
                                "sleeper.Awake", "sleeper.OnEnable", "sleeper.Start", "first.Update", "sleeper.Update",
                                "late.Update"}));
}

TEST_F(RuntimeTest, GameTimeIsScaledAndCappedRealTimeIsNot)
{
    // One real second is 60 frames. At half speed that gives 0.5 s of game time, and a frame's
    // step is 1/60 x 0.5 = 1/120.
    Time::SetTimeScale(0.5f);
    runtime.Advance(1.0);
    EXPECT_EQ(runtime.frameCount(), 60);
    EXPECT_NEAR(Time::timeAsDouble(), 0.5, 1e-9);
    EXPECT_NEAR(Time::unscaledTimeAsDouble(), 1.0, 1e-9);
    EXPECT_NEAR(Time::deltaTime(), 1.0 / 120.0, 1e-6);

    // A stalled frame of two real seconds moves game time by the cap only.
    clock->Advance(2.0);
    // Frame takes the time from the clock as it stands, so the two seconds arrive as one step.
    runtime.Frame();
    EXPECT_NEAR(Time::unscaledDeltaTime(), 2.0, 1e-6);
    // The cap of a third of a second is applied before the scale: 1/3 x 0.5 is about 0.167.
    // Scaling first would give min(1, 1/3), twice as much.
    EXPECT_NEAR(Time::deltaTime(), (1.0 / 3.0) * 0.5, 1e-6);
    EXPECT_NEAR(Time::unscaledTimeAsDouble(), 3.0, 1e-9);

    // Negative scales become zero, so game time can stand still but not run backwards.
    Time::SetTimeScale(-1.0f);
    EXPECT_EQ(Time::timeScale(), 0.0f);
}

TEST_F(RuntimeTest, ApplicationEventsReachAwakeComponentsAndQuitEndsTheFrames)
{
    AddProbe(GameObject::Create("on"), journal, "on");
    GameObject* off = GameObject::Create("off");
    // This object has never been awake, so it must hear none of the events below; the journal
    // would show its tag.
    off->SetActive(false);
    AddProbe(off, journal, "off");
    runtime.RunFrames(1);
    journal.clear();

    runtime.QueuePause(true);
    runtime.QueueFocus(false);
    runtime.QueueKey(Key::Back);
    bool backSeen = false;
    // The key reads as down for a single frame, so the service looks during the frame and the flag
    // keeps what it saw.
    runtime.AddFrameService([&] { backSeen = backSeen || Input::GetKeyDown(Key::Back); });
    runtime.RunFrames(1);
    EXPECT_TRUE(backSeen);
    EXPECT_TRUE(Application::isPaused());
    EXPECT_FALSE(Application::isFocused());
    runtime.RunFrames(1);
    EXPECT_FALSE(Input::GetKeyDown(Key::Back)) << "the key is down for one frame only";

    journal.clear();
    Application::Quit();
    // Returns the frames really run, not the number asked for. The frame that delivers the quit
    // still counts; the other four do not run.
    EXPECT_EQ(runtime.RunFrames(5), 1);
    EXPECT_TRUE(runtime.IsQuitRequested());
    EXPECT_EQ(journal, (Journal{"on.Quit"})) << "no Update after the quit in the same frame";
    const auto frames = runtime.frameCount();
    // After the quit a direct call does nothing either, and the frame count stays as it was.
    runtime.Frame();
    EXPECT_EQ(runtime.frameCount(), frames);
}

TEST_F(RuntimeTest, PausedApplicationEventsFollowTheQueueOrder)
{
    AddProbe(GameObject::Create("on"), journal, "on");
    runtime.RunFrames(1);
    journal.clear();
    // The two opposite pause events are both delivered and not merged into the final state, and
    // they come before that frame's Update.
    runtime.QueuePause(true);
    runtime.QueuePause(false);
    runtime.QueueFocus(true);
    runtime.RunFrames(1);
    EXPECT_EQ(journal, (Journal{"on.Pause(true)", "on.Pause(false)", "on.Focus(true)", "on.Update"}));
}

TEST_F(RuntimeTest, ServicesMayRemoveThemselvesAndThrowingCallbacksAreLogged)
{
    LogCapture log;
    int runs = 0;
    int id = 0;
    // The id is captured by reference because it is not known until this call returns. The service
    // first runs in a later frame, when it has been assigned.
    id = runtime.AddFrameService([&] {
        ++runs;
        // The callback goes on using its captures after removing itself, so the runtime has to
        // keep it alive until it returns.
        runtime.RemoveFrameService(id);
        // Growing the list while this one runs must not disturb it.
        for (int i = 0; i < 8; ++i)
            runtime.AddFrameService([] {});
    });
    // A failing service stays registered and fails again in each of the three frames, hence three
    // log lines. The posted action runs once.
    runtime.AddFrameService([] { throw std::runtime_error("service broke"); });
    runtime.Post([] { throw std::runtime_error("posted broke"); });
    // Awake throws inside this call, but the error goes to the log and the call returns normally.
    // The log capture has to exist by then.
    GameObject::Create("thrower")->AddComponent<Thrower>();
    runtime.RunFrames(3);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(log.Count("Exception in frame service: service broke"), 3u);
    EXPECT_TRUE(log.Contains("Exception in posted action: posted broke"));
    EXPECT_TRUE(log.Contains("Exception in Awake of thrower: awake broke"));
}

TEST_F(RuntimeTest, PostFromAnotherThreadRunsOnTheMainThreadNextFrame)
{
    std::thread::id ranOn;
    // The thread takes its own share of the queue. Joining before the checks means the post has
    // certainly happened and the id is not read while being written; it still has its default
    // value because no frame has run.
    std::thread poster(
        [queue = runtime.MainQueue(), &ranOn] { queue->Post([&] { ranOn = std::this_thread::get_id(); }); });
    poster.join();
    EXPECT_EQ(ranOn, std::thread::id{});
    runtime.RunFrames(1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// Uses no fixture, because the test has to end the runtime itself, by leaving the inner block.
TEST(RuntimeLifetime, EndingTheRuntimeDestroysEveryObjectAndDropsLatePosts)
{
    Journal journal;
    std::shared_ptr<MainThreadQueue> queue;
    bool lateRan = false;
    {
        Runtime runtime(std::make_shared<ManualClock>());
        EXPECT_EQ(Runtime::Current(), &runtime);
        GameObject* keeper = GameObject::Create("keeper");
        // Protects from scene loads only. The end of the runtime still destroys this object.
        DontDestroyOnLoad(keeper);
        AddProbe(keeper, journal, "keeper");
        AddProbe(GameObject::Create("plain"), journal, "plain");
        runtime.RunFrames(1);
        journal.clear();
        // This shared pointer keeps the queue alive past the runtime.
        queue = runtime.MainQueue();
    }
    EXPECT_EQ(Runtime::Current(), nullptr);
    // With the runtime gone no frame would run the action, so the closed queue drops it and does
    // not store it.
    queue->Post([&] { lateRan = true; });
    EXPECT_EQ(queue->Pending(), 0u);
    EXPECT_FALSE(lateRan);
    // Both objects are disabled before the first one is destroyed, in creation order each time.
    EXPECT_EQ(journal, (Journal{"keeper.OnDisable", "plain.OnDisable", "keeper.OnDestroy", "plain.OnDestroy"}));
}

} // namespace
} // namespace CoreTests
