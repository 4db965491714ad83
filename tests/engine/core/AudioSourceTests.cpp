/*
 * Drives AudioSource on the fixture's runtime and checks it from two sides: the state it reports
 * through isPlaying and time, and the calls it passes to its backend. The backend only records, so
 * the position can't come from real playback; it follows the runtime's time, which the tests move
 * on with Seconds. SetUp gives each test a source with a two-second clip, while the table of cases
 * builds a fresh source for each row.
 */
#include "engine/core/AudioSource.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "engine/core/AudioBackend.h"

namespace CoreTests {
namespace {

using namespace Engine;

// A silent backend that notes what it was told.
struct NotingBackend : AudioBackend {
    std::vector<std::string> calls;
    void Play(const AudioSource&, const AudioClip& clip) override { calls.push_back("Play " + clip.name()); }
    void Pause(const AudioSource&) override { calls.push_back("Pause"); }
    void UnPause(const AudioSource&) override { calls.push_back("UnPause"); }
    void Stop(const AudioSource&) override { calls.push_back("Stop"); }
    void PlayOneShot(const AudioSource&, const AudioClip& clip, float volume) override
    {
        // Written as a whole percentage because std::to_string on a float would print six
        // decimals; the cast truncates, so tests should use volumes that are exact in binary, such
        // as 0.25.
        calls.push_back("OneShot " + clip.name() + " " + std::to_string(static_cast<int>(volume * 100)));
    }
    void SourceGone(const AudioSource&) override { calls.push_back("Gone"); }
};

class AudioSourceTest : public RuntimeTest {
public:
    // Public because the case lambdas reach it through an AudioSourceTest reference, which gives
    // them no access to the protected runtime.
    void Seconds(double s) { runtime.Advance(s); }

protected:
    std::shared_ptr<NotingBackend> backend = std::make_shared<NotingBackend>();
    // The base fixture's members are built before this one, so the runtime already exists when the
    // object is created.
    GameObject* object = GameObject::Create("sound");
    AudioSource* source = nullptr;

    void SetUp() override
    {
        runtime.SetAudioBackend(backend);
        source = object->AddComponent<AudioSource>();
        source->clip = AudioClip::Create("spin", 2.0);
    }
};

// One row: act drives a fresh source, then playing and time are what it must report.
struct AudioCase {
    const char* label;
    std::function<void(AudioSourceTest&, AudioSource&)> act;
    bool playing;
    double time;
};

TEST_F(AudioSourceTest, PlayPauseUnPauseStopLoopAndMuteFollowTheModel)
{
    const AudioCase cases[] = {
        {"playing within its length",
         [](AudioSourceTest& t, AudioSource& s) {
             s.Play();
             t.Seconds(1.5);
         },
         true, 1.5},
        {"ends after its length",
         [](AudioSourceTest& t, AudioSource& s) {
             s.Play();
             t.Seconds(2.5);
         },
         false, 0.0},
        {"a loop goes on",
         [](AudioSourceTest& t, AudioSource& s) {
             s.loop = true;
             s.Play();
             // 2.5 s into a 2 s loop is 0.5 s into the second pass.
             t.Seconds(2.5);
         },
         true, 0.5},
        {"paused time stands still",
         [](AudioSourceTest& t, AudioSource& s) {
             s.Play();
             t.Seconds(0.5);
             s.Pause();
             // Longer than the whole clip, so a pause that let time run would show up as an ended
             // source at 0.
             t.Seconds(5.0);
         },
         false, 0.5},
        {"unpaused resumes where it was",
         [](AudioSourceTest& t, AudioSource& s) {
             s.Play();
             t.Seconds(0.5);
             s.Pause();
             t.Seconds(5.0);
             s.UnPause();
             // 0.5 s before the pause and 1.0 s after it give 1.5; the 5 s between don't count.
             t.Seconds(1.0);
         },
         true, 1.5},
        {"stopped",
         [](AudioSourceTest& t, AudioSource& s) {
             s.Play();
             t.Seconds(0.5);
             s.Stop();
         },
         false, 0.0},
        {"muted still plays",
         [](AudioSourceTest& t, AudioSource& s) {
             s.mute = true;
             s.Play();
             t.Seconds(1.0);
         },
         true, 1.0},
        {"Play restarts",
         [](AudioSourceTest& t, AudioSource& s) {
             s.Play();
             t.Seconds(1.5);
             s.Play();
             // Without the restart, 1.5 + 1.0 would pass the 2 s length and the source would have
             // ended.
             t.Seconds(1.0);
         },
         true, 1.0},
        {"no clip, nothing",
         [](AudioSourceTest&, AudioSource& s) {
             s.clip = nullptr;
             s.Play();
         },
         false, 0.0},
        {"disabling stops it",
         [](AudioSourceTest& t, AudioSource& s) {
             s.Play();
             t.Seconds(0.5);
             s.SetEnabled(false);
         },
         false, 0.0},
    };
    for (const AudioCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A new source for each row keeps loop, mute and a cleared clip from reaching the next
        // one.
        AudioSource* s = GameObject::Create(c.label)->AddComponent<AudioSource>();
        // Set before act runs, because one row clears the clip again.
        s->clip = AudioClip::Create("spin", 2.0);
        c.act(*this, *s);
        EXPECT_EQ(s->isPlaying(), c.playing);
        EXPECT_NEAR(s->time(), c.time, 1e-6);
    }
}

TEST_F(AudioSourceTest, TheBackendHearsEachChangeWithTheSourcesVolume)
{
    auto chip = AudioClip::Create("chip", 0.25);
    source->volume = 0.5f;
    source->Play();
    source->Pause();
    source->Pause(); // already paused: nothing more
    source->UnPause();
    // The source's 0.5 times the shot's own 0.5 reaches the backend as 0.25, noted as 25.
    source->PlayOneShot(chip, 0.5f);
    source->Stop();
    Destroy(object);
    // The destruction is carried out by the frame, and only then is "Gone" expected. The source
    // was stopped before, so no second "Stop" may appear.
    runtime.RunFrames(1);
    EXPECT_EQ(backend->calls,
              (std::vector<std::string>{"Play spin", "Pause", "UnPause", "OneShot chip 25", "Stop", "Gone"}));
}

TEST_F(AudioSourceTest, AOneShotCountsAsPlayingWhileItLasts)
{
    source->PlayOneShot(AudioClip::Create("chip", 0.25));
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0) << "a one-shot is not the source's clip";
    Seconds(0.2);
    EXPECT_TRUE(source->isPlaying());
    // 0.3 s in all, past the shot's 0.25 s.
    Seconds(0.1);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysWhenEnabledAndAnInactiveSourceStaysSilent)
{
    GameObject* off = GameObject::Create("off");
    // Switched off before the component is added, so that playOnAwake has nothing to start yet.
    off->SetActive(false);
    AudioSource* waiting = off->AddComponent<AudioSource>([](AudioSource& s) {
        s.clip = AudioClip::Create("music", 60.0);
        s.loop = true;
        s.playOnAwake = true;
    });
    waiting->Play();
    EXPECT_FALSE(waiting->isPlaying());
    off->SetActive(true);
    EXPECT_TRUE(waiting->isPlaying());
    off->SetActive(false);
    EXPECT_FALSE(waiting->isPlaying());
}

} // namespace
} // namespace CoreTests
