#include "device/UtilitySound.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/core/AudioBackend.h"
#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PlayerPrefs.h"
#include "state/DatabaseScript.h"
#include "state/UtilityModel.h"

namespace {

using DravenuPlugin::UtilitySound;

// Records one-shots in call order instead of playing them. Volume is noted because it is the
// visible effect of the overlap rule.
struct OneShots : Engine::AudioBackend {
    void PlayOneShot(const Engine::AudioSource&, const Engine::AudioClip& clip, float volume) override
    {
        played.push_back({clip.name(), volume});
    }
    std::vector<std::pair<std::string, float>> played;
};

class UtilitySoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Engine::PlayerPrefs::UseMemory();
        // Attached before the first frame, so nothing the service plays from its start on can go
        // unrecorded.
        runtime.SetAudioBackend(backend);
        auto* object = Engine::GameObject::Create("UtilitySound");
        music = Engine::GameObject::Create("AudioSource", object)->AddComponent<Engine::AudioSource>();
        effects = Engine::GameObject::Create("OtherAudioSource", object)->AddComponent<Engine::AudioSource>();
        sound = object->AddComponent<UtilitySound>([&](UtilitySound& s) {
            s.ismusic = true;
            s.AudioSource = music;
            s.OtherAudioSource = effects;
            // Background and addbet are entries the service already owns when this callback runs;
            // only their clips are filled in.
            s.Background->clip = Engine::AudioClip::Create("background", 30.0);
            s.addbet->clip = Engine::AudioClip::Create("addbet", 1.0);
        });
        runtime.RunFrames(1);
    }
    void TearDown() override { Engine::PlayerPrefs::UseMemory(); }

    // Declared ahead of the runtime, whose initializer uses it: members are built in declaration
    // order.
    std::shared_ptr<Engine::ManualClock> clock = std::make_shared<Engine::ManualClock>();
    Engine::Runtime runtime{clock};
    std::shared_ptr<OneShots> backend = std::make_shared<OneShots>();
    Engine::AudioSource* music = nullptr;
    Engine::AudioSource* effects = nullptr;
    UtilitySound* sound = nullptr;
};

TEST_F(UtilitySoundTest, FreshInstallPlaysMusicAndKeepsEffectsSilent)
{
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FALSE(music->mute);
    EXPECT_TRUE(music->loop);
    // The effects flag is false in an empty store, so the request never reaches the backend.
    sound->addbetsound();
    EXPECT_TRUE(backend->played.empty());
}

TEST_F(UtilitySoundTest, MusicToggledTwiceIsBackWhereItStarted)
{
    sound->ToggleMusic();
    EXPECT_TRUE(UtilityModel::GetMusic());
    // Turning the flag on mutes the source, the reverse of what the flag's name suggests.
    EXPECT_TRUE(music->mute);
    sound->ToggleMusic();
    EXPECT_FALSE(UtilityModel::GetMusic());
    EXPECT_FALSE(music->mute);
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(UtilitySoundTest, OverlappingCopiesAreCappedAndQuieterUntilSeventyPercentOfTheClip)
{
    // Effects start switched off, so they are turned on before any copy can be counted.
    sound->ToggleSound();
    for (int i = 0; i < 11; ++i)
        sound->addbetsound();
    ASSERT_EQ(backend->played.size(), 10u);
    // The nth simultaneous copy plays at 1/n: 1, 0.5, 0.333 and so on down to 0.1 for the tenth.
    // The eleventh request is dropped.
    for (size_t i = 0; i < backend->played.size(); ++i)
        EXPECT_FLOAT_EQ(backend->played[i].second, 1.0f / static_cast<float>(i + 1)) << i;
    EXPECT_EQ(backend->played[0].first, "addbet");

    // The clip lasts 1 second, so a copy counts for 0.7 seconds. At 0.65 all ten still count; the
    // further 0.1 makes 0.75 and releases them.
    runtime.Advance(0.65);
    sound->addbetsound();
    EXPECT_EQ(backend->played.size(), 10u) << "still ten copies counted at 65 %";
    runtime.Advance(0.1);
    sound->addbetsound();
    ASSERT_EQ(backend->played.size(), 11u);
    // All ten copies began at the same moment and expire together, so this one is first again and
    // plays at 1/1.
    EXPECT_FLOAT_EQ(backend->played.back().second, 1.0f);
}

// A setting that holds no boolean (a damaged store) must not silence the
// lobby for ever: the service starts with the default, says so once, and the
// next toggle stores a good value again.
TEST(UtilitySoundCorruptSetting, StartsWithTheDefaultLogsOnceAndTheToggleRepairsIt)
{
    Engine::PlayerPrefs::UseMemory();
    Engine::LogCapture log;
    // Words are written under the two setting keys, so reading them as booleans fails.
    DatabaseScript::SetDataWithoutKey(UtilityModel::Key_Music, "yes", true);
    DatabaseScript::SetDataWithoutKey(UtilityModel::Key_Sound, "loud", true);
    auto clock = std::make_shared<Engine::ManualClock>();
    Engine::Runtime runtime{clock};
    auto backend = std::make_shared<OneShots>();
    runtime.SetAudioBackend(backend);
    auto* object = Engine::GameObject::Create("UtilitySound");
    auto* music = Engine::GameObject::Create("AudioSource", object)->AddComponent<Engine::AudioSource>();
    auto* effects = Engine::GameObject::Create("OtherAudioSource", object)->AddComponent<Engine::AudioSource>();
    auto* sound = object->AddComponent<UtilitySound>([&](UtilitySound& s) {
        s.ismusic = true;
        s.AudioSource = music;
        s.OtherAudioSource = effects;
        s.Background->clip = Engine::AudioClip::Create("background", 30.0);
        s.addbet->clip = Engine::AudioClip::Create("addbet", 1.0);
    });
    runtime.RunFrames(1);

    // The defaults: music plays, effects are off.
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FALSE(music->mute);
    // Several effect requests give the bad setting repeated chances to be reported; the counts
    // below must still be one.
    for (int i = 0; i < 3; ++i)
        sound->addbetsound();
    EXPECT_TRUE(backend->played.empty());
    EXPECT_EQ(
        log.Count("Setting Murvelox_Music holds \"yes\", which is not a bool; using the default until it is switched"),
        1u);
    EXPECT_EQ(
        log.Count("Setting Murvelox_Sound holds \"loud\", which is not a bool; using the default until it is switched"),
        1u);

    // Each toggle starts from the default, false, and stores true: effects become audible and
    // music becomes muted.
    sound->ToggleSound();
    sound->ToggleMusic();
    EXPECT_TRUE(UtilityModel::GetSound());
    EXPECT_TRUE(UtilityModel::GetMusic());
    EXPECT_TRUE(music->mute);
    sound->addbetsound();
    EXPECT_EQ(backend->played.size(), 1u);
    runtime.SetAudioBackend(nullptr);
    Engine::PlayerPrefs::UseMemory();
}

} // namespace
