/*
 * Covers the settings pictures, the lobby panel toggle and the two animated bells. Settings live
 * in UtilityModel; the script copies them into pictures when it starts, when a switch is used and
 * when the panel opens, so a change made directly in UtilityModel stays unseen until then. A
 * manual clock moves time by exact steps, which lets the bell test sample the pictures at chosen
 * moments.
 */
#include "lobby/PlayingScript.h"

#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PlayerPrefs.h"
#include "state/UtilityModel.h"

namespace {

using LobbyScripts::PlayingScript;

class PlayingScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Engine::PlayerPrefs::UseMemory();
        auto image = [](const char* name) {
            return Engine::GameObject::Create(name)->AddComponent<Engine::UI::Image>();
        };
        panel = Engine::GameObject::Create("LobbyPanel");
        panel->SetActive(false);
        sound = image("SoundImg");
        music = image("MusicImg");
        left = image("LeftBellImag");
        right = image("RightBellImag");
        script = Engine::GameObject::Create("PlayingScript")->AddComponent<PlayingScript>([&](PlayingScript& s) {
            s.LobbyPanel = panel;
            s.SoundImg = sound;
            s.MusicImg = music;
            s.SoundON = "sound-on";
            s.SoundOFF = "sound-off";
            s.MusicON = "music-on";
            s.MusicOFF = "music-off";
            s.BellAnimation = bells;
            s.LeftBellImag = left;
            s.RightBellImag = right;
        });
    }
    // Preferences are shared by the process, so a fresh memory store keeps this test's switches
    // from reaching the next one.
    void TearDown() override { Engine::PlayerPrefs::UseMemory(); }

    // Must stay declared before runtime, which is built from it, because members are initialised
    // in declaration order.
    std::shared_ptr<Engine::ManualClock> clock = std::make_shared<Engine::ManualClock>();
    Engine::Runtime runtime{clock};
    std::vector<std::string> bells = {"b0", "b1"};
    Engine::GameObject* panel = nullptr;
    Engine::UI::Image* sound = nullptr;
    Engine::UI::Image* music = nullptr;
    Engine::UI::Image* left = nullptr;
    Engine::UI::Image* right = nullptr;
    PlayingScript* script = nullptr;
};

TEST_F(PlayingScriptTest, SwitchPicturesFollowTheSettings)
{
    runtime.RunFrames(1);
    // Fresh install: music plays (not muted), effects are off.
    EXPECT_EQ(music->sprite, "music-off");
    EXPECT_EQ(sound->sprite, "sound-off");
    script->SFXButtons(true);
    script->MusicButtons(true);
    EXPECT_TRUE(UtilityModel::GetSound());
    EXPECT_TRUE(UtilityModel::GetMusic());
    EXPECT_EQ(sound->sprite, "sound-on");
    EXPECT_EQ(music->sprite, "music-on");
}

TEST_F(PlayingScriptTest, LobbyButtonTogglesAndRefreshesOnlyWhenOpening)
{
    runtime.RunFrames(1);
    UtilityModel::SetSound(true);
    script->LobbyBtn();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(sound->sprite, "sound-on");
    UtilityModel::SetSound(false);
    script->LobbyBtn();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(sound->sprite, "sound-on") << "closing does not refresh";
}

TEST_F(PlayingScriptTest, BellsShowEachPictureForATenthOfASecondAfterTheirOwnStart)
{
    // Frames of 5 ms, so the bells' 15 ms and 25 ms starts are told apart.
    auto at = [&](double seconds) {
        // Times are absolute, so a call advances by the remaining difference: from 0.010 to 0.025
        // it moves 15 ms.
        runtime.Advance(seconds - clock->Now(), 200.0);
        return std::make_pair(left->sprite, right->sprite);
    };
    using Shown = std::pair<std::string, std::string>;
    EXPECT_EQ(at(0.010), Shown("", ""));
    EXPECT_EQ(at(0.025), Shown("", "b0"));
    EXPECT_EQ(at(0.075), Shown("b0", "b0"));
    // The right bell starts at 15 ms and changes at 115; the left starts at 25, and its change,
    // due at 125, is not yet visible at that very moment. With two pictures a round lasts 200 ms,
    // so by 260 both are back on b0.
    EXPECT_EQ(at(0.125), Shown("b0", "b1"));
    EXPECT_EQ(at(0.175), Shown("b1", "b1"));
    EXPECT_EQ(at(0.260), Shown("b0", "b0")) << "after the last picture each bell starts again";
}

TEST_F(PlayingScriptTest, EmptyBellSequenceNeverHoldsUpAFrame)
{
    // Cleared before the first frame, so the bells start with nothing to show. Getting 10 frames
    // back from 10 proves that the repeating sequence still gives way.
    script->BellAnimation.clear();
    EXPECT_EQ(runtime.RunFrames(10), 10);
    EXPECT_EQ(left->sprite, "");
}

} // namespace
