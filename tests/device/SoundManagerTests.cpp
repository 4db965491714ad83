/*
 * Checks how the sound manager is brought up and how it picks clips. MainManager is given an
 * inactive resource object, and after the first frame the static instance is a copy of it, which
 * plays and stops clips by name. A second manager, built directly, shows that playing is refused
 * until a frame has run.
 */
#include "device/SoundManager.h"

#include <gtest/gtest.h>

#include "device/MainManager.h"
#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"

namespace {

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resource = Engine::GameObject::Create("SoundManagerResource");
        // Kept inactive, the resource acts as a template and the copy does the playing.
        resource->SetActive(false);
        auto* channel = resource->AddComponent<Engine::AudioSource>();
        resource->AddComponent<SoundManager>([&](SoundManager& s) {
            // Order counts: the clip at the front is the fallback for an unknown name.
            s._audioClips = {Engine::AudioClip::Create("first", 1.0), Engine::AudioClip::Create("coin", 1.0)};
            s._audioSource = channel;
        });
        Engine::GameObject::Create("MainManager")
            ->AddComponent<DravenuPlugin::MainManager>(
                [&](DravenuPlugin::MainManager& m) { m.SoundManagerResource = resource; });
    }

    Engine::Runtime runtime{std::make_shared<Engine::ManualClock>()};
    Engine::GameObject* resource = nullptr;
};

TEST_F(SoundManagerTest, TheCopyPlaysClipsByNameOnItsOwnChannelFromItsFirstFrame)
{
    runtime.RunFrames(1);
    SoundManager* manager = SoundManager::instance.Get();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->gameObject()->name(), "SoundManager");
    // The copy's reference must follow to its own audio source; left on the template's, it would
    // play through an inactive object.
    EXPECT_EQ(manager->_audioSource, manager->gameObject()->GetComponent<Engine::AudioSource>());
    EXPECT_TRUE(manager->canPlaySound);
    struct Case {
        const char* asked;
        const char* played;
    };
    // A known name plays itself, an unknown one plays "first", and stopping with the same unknown
    // name silences that fallback too.
    for (const Case c : {Case{"coin", "coin"}, Case{"nothing-by-this-name", "first"}}) {
        manager->PlayClip(c.asked);
        EXPECT_EQ(manager->_audioSource->clip->name(), c.played);
        EXPECT_TRUE(manager->_audioSource->isPlaying());
        manager->StopClip(c.asked);
        EXPECT_FALSE(manager->_audioSource->isPlaying());
    }
    // With no clips there is no fallback either, and the request leaves the channel silent.
    manager->_audioClips.clear();
    manager->PlayClip("coin");
    EXPECT_FALSE(manager->_audioSource->isPlaying());
}

TEST_F(SoundManagerTest, ClipsAskedForBeforeTheFirstFrameDoNotPlay)
{
    auto* channel = Engine::GameObject::Create("Channel")->AddComponent<Engine::AudioSource>();
    auto* manager = Engine::GameObject::Create("Direct")->AddComponent<SoundManager>([&](SoundManager& s) {
        s._audioClips = {Engine::AudioClip::Create("coin", 1.0)};
        s._audioSource = channel;
    });
    // This manager sits on an active object with clip and channel set, so the missing frame is the
    // one thing that holds the sound back.
    manager->PlayClip("coin");
    EXPECT_FALSE(channel->isPlaying());
    runtime.RunFrames(1);
    manager->PlayClip("coin");
    EXPECT_TRUE(channel->isPlaying());
}

} // namespace
