/*
 * Checks that the settings panel mirrors the stored sound and music flags, and that its sign-in
 * handler empties the store and loads the lobby scene. Preferences live in memory, so a test
 * starts from the state of a fresh install. The script's switches are built as bare images and a
 * toggle, whose alpha and state are gathered into one tuple for comparison.
 */
#include "device/SettingScript.h"

#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/PlayerPrefs.h"
#include "state/UtilityModel.h"

namespace {

using DravenuPlugin::SettingScript;

class SettingScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Engine::PlayerPrefs::UseMemory();
        auto image = [](const char* name) {
            return Engine::GameObject::Create(name)->AddComponent<Engine::UI::Image>();
        };
        panel = Engine::GameObject::Create("SettingPanel");
        panel->SetActive(false);
        script = Engine::GameObject::Create("SettingScript")->AddComponent<SettingScript>([&](SettingScript& s) {
            s.SettingPanel = panel;
            s.SoundON = image("SoundON");
            s.SoundOFF = image("SoundOFF");
            s.MusicON = image("MusicON");
            s.MusicOFF = image("MusicOFF");
            s.MusicToggle = Engine::GameObject::Create("MusicToggle")->AddComponent<Engine::UI::Toggle>();
        });
    }
    // Selecting the memory store again keeps values written here from reaching the next test.
    void TearDown() override { Engine::PlayerPrefs::UseMemory(); }

    // {SoundON, SoundOFF, MusicON, MusicOFF} alpha and the toggle.
    std::tuple<float, float, float, float, bool> Shown() const
    {
        // An image's alpha tells whether it shows: 1 is visible, 0 hidden.
        return {script->SoundON->color.a, script->SoundOFF->color.a, script->MusicON->color.a,
                script->MusicOFF->color.a, script->MusicToggle->isOn()};
    }

    Engine::Runtime runtime{std::make_shared<Engine::ManualClock>()};
    Engine::GameObject* panel = nullptr;
    SettingScript* script = nullptr;
};

TEST_F(SettingScriptTest, SwitchesShowTheStoredSettings)
{
    // Set opposite to the expected value, and silently, so the true seen below can only come from
    // ShowSettingUI.
    script->MusicToggle->SetIsOnWithoutNotify(false);
    script->ShowSettingUI();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(Shown(), std::make_tuple(0.0f, 1.0f, 0.0f, 1.0f, true)) << "fresh install: effects off, music not muted";
    script->SFXButtons(true);
    script->MusicButtons(true);
    // The stored music flag means muted: false showed the toggle on with MusicON at alpha 0, and
    // true turns the toggle off with MusicON at 1.
    EXPECT_EQ(Shown(), std::make_tuple(1.0f, 0.0f, 1.0f, 0.0f, false));
    EXPECT_TRUE(UtilityModel::GetSound());
    EXPECT_TRUE(UtilityModel::GetMusic());
}

TEST_F(SettingScriptTest, SignInButtonForgetsEverythingAndOpensTheLobby)
{
    int loads = 0;
    // The counter stands in for the lobby; the load is looked for after a frame has run.
    Engine::SceneManager::RegisterScene(3, "MainScene", [&] { ++loads; });
    // Both a setting and an unrelated key are stored, so an empty snapshot shows that the whole
    // store was cleared.
    UtilityModel::SetSound(true);
    Engine::PlayerPrefs::SetString("userId", "7");
    script->LoginBtn();
    runtime.RunFrames(1);
    EXPECT_TRUE(Engine::PlayerPrefs::Snapshot().empty());
    EXPECT_FALSE(UtilityModel::GetSound());
    EXPECT_EQ(loads, 1);
}

} // namespace
