/*
 * Checks that the mixer's real channels follow what the engine's audio sources do. Each test plays
 * clips on a source of a runtime whose backend is the mixer, then compares channel counts and
 * volumes. Changes made directly on a source, or by the passing of time, are carried over by
 * Refresh().
 */
#include "frontend/window/MixerAudio.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "engine/core/AudioClip.h"
#include "engine/core/AudioSource.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

using Frontend::MixerAudio;

namespace {

// The mixer on SDL's dummy audio driver: a device that plays into nothing,
// so channels really play without speakers.
class MixerAudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before Open(), because SDL picks its audio driver from this variable when
        // audio starts.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        mixer = MixerAudio::Open();
        ASSERT_TRUE(mixer->HasDevice());
        runtime.SetAudioBackend(mixer);
        source = Engine::GameObject::Create("SoundManager")->AddComponent<Engine::AudioSource>();
    }

    Engine::Runtime runtime{std::make_shared<Engine::ManualClock>()};
    std::shared_ptr<MixerAudio> mixer;
    Engine::AudioSource* source = nullptr;
};

} // namespace

TEST_F(MixerAudioTest, SourcesPlayStopAndFollowTheirVolume)
{
    source->clip = Engine::AudioClip::Create("backgroundMusic", 30.0);
    source->loop = true;
    source->Play();
    source->PlayOneShot(Engine::AudioClip::Create("chip", 0.2), 0.5f);
    EXPECT_EQ(mixer->PlayingChannels(), 2);

    source->volume = 0.5f;
    mixer->Refresh();
    // A volume of -1 only asks. The sum is used so that it does not matter which sound got which
    // channel: 64 + 64 = 128. The one-shot keeps the 0.5 it was started with; scaled again by the
    // source's new volume it would give 96.
    EXPECT_EQ(Mix_Volume(0, -1) + Mix_Volume(1, -1), MIX_MAX_VOLUME / 2 + MIX_MAX_VOLUME / 2);
    source->mute = true;
    mixer->Refresh();
    // Volumes are not negative, so a sum of 0 means that muting reached the one-shot as well as
    // the music.
    EXPECT_EQ(Mix_Volume(0, -1) + Mix_Volume(1, -1), 0);

    source->Stop();
    EXPECT_EQ(mixer->PlayingChannels(), 0);
}

TEST_F(MixerAudioTest, AClipEndsWhenTheModelSaysItStopped)
{
    // A music clip said to last 0.5 s: the mixer stops it when the model
    // does, although the tune itself is longer.
    source->clip = Engine::AudioClip::Create("music", 0.5);
    source->Play();
    EXPECT_EQ(mixer->PlayingChannels(), 1);
    // The manual clock moves to 1.0 s, past the clip's 0.5 s, without any waiting.
    runtime.Advance(1.0);
    mixer->Refresh();
    EXPECT_EQ(mixer->PlayingChannels(), 0);
}

TEST_F(MixerAudioTest, ADestroyedSourceFallsSilent)
{
    source->clip = Engine::AudioClip::Create("countdown", 5.0);
    source->loop = true;
    source->Play();
    ASSERT_EQ(mixer->PlayingChannels(), 1);
    Engine::Destroy(source->gameObject());
    // The clip loops and would not end by itself. The test makes no Refresh() call, so running the
    // frame has to be enough to silence it.
    runtime.RunFrames(1);
    EXPECT_EQ(mixer->PlayingChannels(), 0);
}

TEST(MixerAudioSilence, NoDeviceMeansSilenceNotFailure)
{
    setenv("SDL_AUDIODRIVER", "zorel-no-such-driver", 1);
    auto mixer = MixerAudio::Open();
    // Set back at once, so that later tests in this process do not inherit the unusable driver.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_FALSE(mixer->HasDevice());
    Engine::Runtime runtime{std::make_shared<Engine::ManualClock>()};
    runtime.SetAudioBackend(mixer);
    auto* source = Engine::GameObject::Create("music")->AddComponent<Engine::AudioSource>();
    source->clip = Engine::AudioClip::Create("music", 1.0);
    source->Play();
    source->PlayOneShot(source->clip, 1.0f);
    mixer->Refresh();
    EXPECT_EQ(mixer->PlayingChannels(), 0);
    EXPECT_TRUE(source->isPlaying()); // the model plays on, only unheard
}
