/*
 * Checks how scenes are loaded and torn down, how objects are found by name, and what becomes of
 * class-wide instances. The fixture registers two scenes whose builders note themselves and add
 * one panel. A load request is only remembered; the next frame destroys the old scene's objects,
 * runs the builder and starts the new objects. Each panel also keeps a long routine waiting, so
 * the release counter shows whether its frame went away with it. Objects marked to survive stay
 * through the load, with their routines still waiting.
 */
#include "engine/core/SceneManager.h"

#include <string>

#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "engine/base/Log.h"
#include "engine/core/InstanceSlot.h"

namespace CoreTests {
namespace {

using namespace Engine;

// Writes its lifecycle to the journal; its routine ends with it.
struct Member : Component {
    // Both pointers are filled in by Add while the component is being added, before Start uses
    // them.
    Journal* journal = nullptr;
    int* released = nullptr;

    void Start() override
    {
        journal->push_back(name() + ".Start");
        StartCoroutine(Wait());
    }
    void OnDestroy() override { journal->push_back(name() + ".OnDestroy"); }

    // The wait outlasts the tests, so the guard is released by the owner's destruction and not by
    // the routine finishing.
    Routine Wait()
    {
        Released guard(*released);
        co_await WaitForSeconds(1000.0);
    }
};

class SceneManagerTest : public RuntimeTest {
protected:
    std::vector<Scene> loaded;

    void SetUp() override
    {
        // Records each completed load, so a request that was replaced leaves no entry.
        runtime.sceneLoaded += [this](const Scene& scene) { loaded.push_back(scene); };
        for (int index = 0; index < 2; ++index) {
            const std::string sceneName = index == 0 ? "Launch" : "Zorel";
            // The name is captured by value because it ends with the loop pass, while the builder
            // runs in a later frame.
            SceneManager::RegisterScene(index, sceneName, [this, sceneName] {
                journal.push_back("build " + sceneName);
                Add(sceneName + ".panel");
            });
        }
    }

    GameObject* Add(const std::string& objectName)
    {
        GameObject* object = GameObject::Create(objectName);
        object->AddComponent<Member>([this](Member& m) {
            m.journal = &journal;
            m.released = &released;
        });
        return object;
    }
};

TEST_F(SceneManagerTest, LoadIsDeferredToTheNextFrameAndTheLastRequestWins)
{
    EXPECT_TRUE(SceneManager::LoadScene("Zorel"));
    // Replaces the request for the other scene, which is never built: the journal has no "build
    // Zorel".
    EXPECT_TRUE(SceneManager::LoadScene(0));
    EXPECT_TRUE(SceneManager::IsLoadPending());
    EXPECT_FALSE(SceneManager::GetActiveScene().IsValid());
    EXPECT_TRUE(journal.empty());

    runtime.RunFrames(1);
    EXPECT_FALSE(SceneManager::IsLoadPending());
    EXPECT_EQ(SceneManager::GetActiveScene(), (Scene{0, "Launch"}));
    EXPECT_EQ(loaded, (std::vector<Scene>{{0, "Launch"}}));
    EXPECT_EQ(journal, (Journal{"build Launch", "Launch.panel.Start"})) << "Start in the load frame";
    EXPECT_EQ(SceneManager::sceneCount(), 2);
}

TEST_F(SceneManagerTest, UnknownScenesAreRefusedWithALogLine)
{
    LogCapture log;
    // Indices 0 and 1 are registered, so 7 is unknown. A refusal returns false, adds one log line
    // and leaves no load pending.
    EXPECT_FALSE(SceneManager::LoadScene(7));
    EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
    EXPECT_FALSE(SceneManager::IsLoadPending());
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(SceneManagerTest, LoadDestroysTheSceneButKeepsSurvivorsAndFindSeesTheNewScene)
{
    SceneManager::LoadScene(0);
    runtime.RunFrames(1);
    GameObject* socket = Add("socket");
    DontDestroyOnLoad(socket);
    // A child without components of its own. It must vanish with the panel it hangs on, though the
    // journal cannot show it.
    GameObject::Create("panel.child", GameObject::Find("Launch.panel"));
    runtime.RunFrames(1);
    ASSERT_NE(GameObject::Find("panel.child"), nullptr);
    journal.clear();

    SceneManager::LoadScene("Zorel");
    runtime.RunFrames(1);
    // The old scene is gone before the new one is built, so a builder does not meet objects of the
    // scene it replaces.
    EXPECT_EQ(journal, (Journal{"Launch.panel.OnDestroy", "build Zorel", "Zorel.panel.Start"}));
    // Two routines were waiting, the panel's and the socket's. A count of 1 means the survivor's
    // was left alone.
    EXPECT_EQ(released, 1) << "the destroyed panel's routine frame was released";
    EXPECT_EQ(GameObject::Find("Launch.panel"), nullptr);
    EXPECT_EQ(GameObject::Find("panel.child"), nullptr);
    EXPECT_EQ(GameObject::Find("socket"), socket);
    EXPECT_NE(GameObject::Find("Zorel.panel"), nullptr);
    // The socket and the new panel.
    EXPECT_EQ(runtime.RootCount(), 2u);

    // The survivor is still alive and its routine still waits.
    runtime.RunFrames(1);
    EXPECT_EQ(released, 1);
}

TEST_F(SceneManagerTest, FindSkipsInactiveObjectsAndTakesSlashesLiterally)
{
    SceneManager::LoadScene(0);
    runtime.RunFrames(1);
    GameObject* parent = GameObject::Create("Bet_Text");
    // The slash is part of the name. Read as a path it would mean a child called "3", which does
    // not exist.
    GameObject* row = GameObject::Create("Bet_Text/3", parent);
    GameObject* hidden = GameObject::Create("hidden");
    hidden->SetActive(false);
    EXPECT_EQ(GameObject::Find("Bet_Text/3"), row);
    EXPECT_EQ(GameObject::Find("hidden"), nullptr);
    // The row's own flag is unchanged; Find passes over it because an ancestor is inactive.
    parent->SetActive(false);
    EXPECT_EQ(GameObject::Find("Bet_Text/3"), nullptr);
    EXPECT_EQ(parent->FindChild("Bet_Text/3"), row) << "FindChild looks at inactive objects too";
}

// A class-wide instance, as screens register themselves.
struct LobbyScreen : Component {
    // Static, so it is shared by the tests of the whole process and outlives the runtime and its
    // scenes.
    static inline InstanceSlot<LobbyScreen> Instance{"LobbyScreen"};
    bool clearsItself = true;
    void Awake() override { Instance.Set(this); }
    void OnDestroy() override
    {
        // Clears the slot only while it still holds this object, so a newer instance stays in
        // place.
        if (clearsItself)
            Instance.ClearIf(this);
    }
};

struct InstanceCase {
    const char* label;
    bool clearsItself;
};

TEST_F(SceneManagerTest, InstanceSlotIsEmptyOnceItsComponentIsDestroyed)
{
    // The second case leaves the slot untouched in OnDestroy. It must still read as empty after
    // the scene load, and not hand out a pointer to a destroyed component.
    for (const InstanceCase& c : {InstanceCase{"clears in OnDestroy", true}, InstanceCase{"never clears", false}}) {
        SCOPED_TRACE(c.label);
        SceneManager::LoadScene(0);
        runtime.RunFrames(1);
        LobbyScreen* screen = GameObject::Create("screen")->AddComponent<LobbyScreen>(
            [&](LobbyScreen& s) { s.clearsItself = c.clearsItself; });
        ASSERT_EQ(LobbyScreen::Instance.Get(), screen);
        SceneManager::LoadScene(1);
        runtime.RunFrames(1);
        EXPECT_EQ(LobbyScreen::Instance.Get(), nullptr);
        EXPECT_FALSE(LobbyScreen::Instance);
        EXPECT_THROW(LobbyScreen::Instance.Require(), MissingInstance);
        // Begun here so that the count covers GetOrLog alone: one call, one line.
        LogCapture log;
        EXPECT_EQ(LobbyScreen::Instance.GetOrLog(), nullptr);
        EXPECT_EQ(log.Count("LobbyScreen.Instance is absent"), 1u);
    }
}

TEST_F(SceneManagerTest, AStaleInstanceDoesNotClearItsSuccessor)
{
    SceneManager::LoadScene(0);
    runtime.RunFrames(1);
    GameObject* first = GameObject::Create("first");
    first->AddComponent<LobbyScreen>();
    // Awake overwrites the slot, so the second screen holds it when the first is destroyed.
    LobbyScreen* second = GameObject::Create("second")->AddComponent<LobbyScreen>();
    Destroy(first);
    runtime.RunFrames(1);
    EXPECT_EQ(LobbyScreen::Instance.Get(), second);
}

} // namespace
} // namespace CoreTests
