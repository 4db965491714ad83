/*
 * Checks the game's settings as they sit in the preference store: defaults on a fresh install,
 * toggles and modes written as text, and errors for text that cannot be read. The tests write
 * through UtilityModel or straight into the engine store and then look from the other side, which
 * ties the stored format to the getters. The balance text is followed across a simulated next
 * launch, and the last test covers the static fields of UserDetail.
 */
#include "state/UtilityModel.h"

#include <functional>
#include <string>
#include <vector>

#include "PrefsFixture.h"
#include "engine/base/Values.h"
#include "state/DBPlayerPrefs.h"
#include "state/DatabaseScript.h"
#include "state/ParseError.h"
#include "state/UserDetail.h"

namespace {

using DravenuPlugin::DBPlayerPrefs;
using DravenuPlugin::ParseError;
using Engine::PlayerPrefs;

using UtilityModelTest = FreshPrefs;

// Shared by the fresh-install test and the one that deletes everything, so both are held to the
// same defaults: music and sound off, vibration on.
void ExpectFreshInstallSettings()
{
    EXPECT_FALSE(UtilityModel::GetMusic());
    EXPECT_FALSE(UtilityModel::GetSound());
    EXPECT_TRUE(UtilityModel::GetVibration());
    EXPECT_EQ(UtilityModel::GetGameGraphics(), GraphicsMode::Medium);
    EXPECT_EQ(UtilityModel::GetGameControl(), GameControlMode::Touch);
}

TEST_F(UtilityModelTest, FreshInstallHasTheDefaultSettings) { ExpectFreshInstallSettings(); }

TEST_F(UtilityModelTest, CapitalisedTrueReadsTrue)
{
    for (auto key : {UtilityModel::Key_Music, UtilityModel::Key_Sound, UtilityModel::Key_Vibration})
        PlayerPrefs::SetString(key, "True");
    EXPECT_TRUE(UtilityModel::GetMusic());
    EXPECT_TRUE(UtilityModel::GetSound());
    EXPECT_TRUE(UtilityModel::GetVibration());
    // Vibration is on by default, so a false here can only come from the stored text.
    PlayerPrefs::SetString(UtilityModel::Key_Vibration, "FALSE");
    EXPECT_FALSE(UtilityModel::GetVibration());
}

struct ToggleCase {
    std::string_view key;
    std::function<bool()> get;
    std::function<void(bool)> set;
};

TEST_F(UtilityModelTest, ToggleWritesLowerCaseTextAndLeavesNoStaleType)
{
    const std::vector<ToggleCase> cases = {
        {UtilityModel::Key_Music, UtilityModel::GetMusic, UtilityModel::SetMusic},
        {UtilityModel::Key_Sound, UtilityModel::GetSound, UtilityModel::SetSound},
        {UtilityModel::Key_Vibration, UtilityModel::GetVibration, UtilityModel::SetVibration},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key));
        PlayerPrefs::SetInt(c.key, 1); // a value of another type left by some older write
        // Taken from the getter rather than assumed, because the defaults differ between the
        // settings. A value of false found here must lead to the stored text "true", and the other
        // way round.
        bool before = c.get();
        c.set(!before);
        EXPECT_EQ(PlayerPrefs::GetString(c.key), before ? "false" : "true");
        // The -1 default shows that the integer 1 is gone and not merely hidden by the text.
        EXPECT_EQ(PlayerPrefs::GetInt(c.key, -1), -1);
        EXPECT_EQ(c.get(), !before);
        // Switching back covers the other direction, so both texts are written for each setting.
        c.set(before);
        EXPECT_EQ(c.get(), before);
    }
}

TEST_F(UtilityModelTest, ModesAreStoredByNameAndReadBack)
{
    UtilityModel::SetGameGraphics(GraphicsMode::Ultra);
    UtilityModel::SetGameControl(GameControlMode::JoystickLeft);
    EXPECT_EQ(PlayerPrefs::GetString(UtilityModel::Key_Graphics), "Ultra");
    EXPECT_EQ(PlayerPrefs::GetString(UtilityModel::Key_GameControl), "JoystickLeft");
    EXPECT_EQ(UtilityModel::GetGameGraphics(), GraphicsMode::Ultra);
    EXPECT_EQ(UtilityModel::GetGameControl(), GameControlMode::JoystickLeft);
}

struct BadSettingCase {
    std::string_view key;
    const char* text;
    std::function<void()> read;
};

TEST_F(UtilityModelTest, UnreadableSettingRaisesParseErrorNamingTheKey)
{
    const std::vector<BadSettingCase> cases = {
        {UtilityModel::Key_Music, "maybe", [] { UtilityModel::GetMusic(); }},
        {UtilityModel::Key_Vibration, "1", [] { UtilityModel::GetVibration(); }},
        {UtilityModel::Key_Graphics, "Fancy", [] { UtilityModel::GetGameGraphics(); }},
        {UtilityModel::Key_GameControl, "Mouse", [] { UtilityModel::GetGameControl(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Goes past the setters, which take typed values and could not store such text.
        PlayerPrefs::SetString(c.key, c.text);
        try {
            c.read();
            ADD_FAILURE() << "no ParseError";
        } catch (const ParseError& error) {
            EXPECT_EQ(error.Key(), c.key);
            EXPECT_EQ(error.Text(), c.text);
        }
    }
}

TEST_F(UtilityModelTest, DeleteAllResetsSettingsAndLaunchKeys)
{
    // These four values all differ from their defaults, so the later check proves that they were
    // really reset.
    UtilityModel::SetMusic(true);
    UtilityModel::SetSound(true);
    UtilityModel::SetVibration(false);
    UtilityModel::SetGameGraphics(GraphicsMode::Low);
    for (auto key : {PrefKeys::userId, PrefKeys::GameId, PrefKeys::socketurl})
        PlayerPrefs::SetString(key, "set");
    DBPlayerPrefs::DeleteAll();
    ExpectFreshInstallSettings();
    for (auto key : {PrefKeys::userId, PrefKeys::GameId, PrefKeys::socketurl})
        EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
}

TEST_F(UtilityModelTest, BalanceTextRoundTripsAndALaterFloatWriteDoesNotBreakTheNextLaunch)
{
    // The balance must come back letter for letter, so "1e6" may not turn into "1000000".
    for (const char* sent : {"1234.5", "70", "0.1", "1e6"}) {
        SCOPED_TRACE(sent);
        PlayerPrefs::SetString(PrefKeys::currentBalance, sent); // the launch, as sent
        EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::currentBalance), sent);
        auto parsed = Engine::ParseDouble(PlayerPrefs::GetString(PrefKeys::currentBalance));
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, Engine::ParseDouble(sent).value());

        PlayerPrefs::SetFloat(PrefKeys::currentBalance, 99.25f); // the game screen's refresh
        // A key holds one type at a time: the float pushes the text out, and a text read then
        // gives the empty default.
        EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::currentBalance), "");
        PlayerPrefs::SetString(PrefKeys::currentBalance, sent); // the next launch writes text first
        EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::currentBalance), sent);
    }
}

TEST(UserDetail, ClearReturnsEveryFieldToTheStartOfRun)
{
    // The fields are static and outlive this test. Each gets a non-default value first, so that
    // Clear has to undo all eight.
    UserDetail::UserId = 7;
    UserDetail::ID = "70";
    UserDetail::Name = "n";
    UserDetail::ProfileId = 3;
    UserDetail::refer_id = "r";
    UserDetail::Balance = 500;
    UserDetail::MobileNo = "+91";
    UserDetail::Safechip = 9;
    UserDetail::Clear();
    EXPECT_EQ(UserDetail::UserId, 0);
    EXPECT_EQ(UserDetail::ID, "");
    EXPECT_EQ(UserDetail::Name, "");
    EXPECT_EQ(UserDetail::ProfileId, 0);
    EXPECT_EQ(UserDetail::refer_id, "");
    EXPECT_EQ(UserDetail::Balance, 0);
    EXPECT_EQ(UserDetail::MobileNo, "");
    EXPECT_EQ(UserDetail::Safechip, 0);
}

} // namespace
