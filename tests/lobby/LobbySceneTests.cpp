/*
 * Runs the whole lobby scene the way a player meets it: SetUp loads it, Type and Press drive
 * controls by name, and the checks read back panels, labels and stored settings. Server replies
 * are set with Answer before the press that sends the request, and RunUntil then steps frames
 * until the visible result appears. Objects are looked up by name on each use, which still works
 * after the scene has been loaded again.
 */
#include "scenes/LobbyScene.h"

#include <map>

#include "WebRequestHandlerTestRig.h"
#include "engine/core/SceneManager.h"
#include "engine/core/ui/Text.h"
#include "lobby/HomeScript.h"
#include "lobby/LoginScript.h"
#include "state/PrefKeys.h"
#include "state/UtilityModel.h"
#include "support/Need.h"

namespace {

using LobbyTest::Json;

class LobbySceneTest : public LobbyTest::LobbyRig {
protected:
    // The rig supplies runtime and must come up first, and the scene must be registered before it
    // can be loaded by name. The frames then let the scene settle before a test looks up its
    // objects.
    void SetUp() override
    {
        LobbyRig::SetUp();
        Engine::SceneManager::RegisterScene(3, "MainScene", Scenes::BuildLobbyScene);
        Engine::SceneManager::LoadScene("MainScene");
        runtime.RunFrames(2);
    }

    static Engine::GameObject* Object(const char* name)
    {
        for (auto* object : Engine::AllObjects()) {
            if (object->name() == name)
                return object;
        }
        return nullptr;
    }
    // The component T of object `name`; a missing one fails this test by name.
    template <class T>
    static T& Need(const char* name)
    {
        Engine::GameObject& object = TestSupport::Need(Object(name), name);
        return TestSupport::Need(object.GetComponent<T>(), name);
    }
    // Hidden by itself, hidden by a parent and absent altogether give the same false, so a false
    // result does not show that the object exists.
    static bool Shown(const char* name)
    {
        auto* object = Object(name);
        return object != nullptr && object->activeInHierarchy();
    }
    void Type(const char* name, const std::string& text)
    {
        auto* object = Engine::GameObject::Find(name);
        ASSERT_NE(object, nullptr) << name;
        object->GetComponent<Engine::UI::InputField>()->Type(text);
    }
    // The press is only queued until a frame runs, hence the frame at the end; error carries the
    // reason when the press could not be queued.
    void Press(const char* name)
    {
        std::string error;
        ASSERT_TRUE(runtime.QueuePress(name, &error)) << error;
        runtime.RunFrames(1);
    }
};

TEST_F(LobbySceneTest, EveryObjectHasItsOwnNameAndSignInShowsFirst)
{
    std::map<std::string, int> seen;
    for (auto* object : Engine::AllObjects())
        ++seen[object->name()];
    for (const auto& [name, count] : seen)
        EXPECT_EQ(count, 1) << name;
    EXPECT_TRUE(Shown("LoginPanel"));
    EXPECT_TRUE(Shown("HomePanel"));
    for (const char* hidden :
         {"RegisterPanel", "Otp_Verify", "ForgetPasswordPanel", "SettingPanel", "LobbyPanel", "MailPanel",
          "NoticePanel", "SupportPanel", "RulesPanel", "AgentScript.SafePanel", "_errorMsg", "_infoMsg", "CloseOtpUI"})
        EXPECT_FALSE(Shown(hidden)) << hidden;
}

TEST_F(LobbySceneTest, SignInThroughTheControlsShowsHomeWithNameAndBalance)
{
    Answer(Json(R"({"status":200,"message":"ok","user":{"login":true,"balance":1234.5,"username":"Ann"}})"));
    Type("LoginScript.EmailId", "ann@zorel.test");
    Type("LoginScript.Password", "pw");
    Press("LoginBtn_New");
    ASSERT_TRUE(RunUntil([&] { return !Shown("LoginPanel"); }));
    EXPECT_EQ(Need<Engine::UI::Text>("HomeScript.NameTxt").text, "Ann");
    EXPECT_EQ(Need<Engine::UI::Text>("Balance").text, "1234.5");
    EXPECT_EQ(Need<Engine::UI::Text>("GuestName").text, "Ann");
}

TEST_F(LobbySceneTest, SettingsSwitchesStoreAndTheSignInButtonForgetsThem)
{
    Press("LoginScreenBtn");
    Press("ShowSettingUI");
    ASSERT_TRUE(Shown("SettingPanel"));
    Press("SFXButtons/true");
    Press("MusicButtons/true");
    EXPECT_TRUE(UtilityModel::GetSound());
    EXPECT_TRUE(UtilityModel::GetMusic());
    // The two pictures are told apart by alpha: 1 for the one that applies, 0 for the other.
    EXPECT_EQ(Need<Engine::UI::Image>("SoundON").color.a, 1.0f);
    EXPECT_EQ(Need<Engine::UI::Image>("SoundOFF").color.a, 0.0f);
    Press("SettingScript.LoginBtn");
    // The button loads the lobby again, so frames must pass before the new scene's panels and the
    // settings are read.
    runtime.RunFrames(2);
    EXPECT_FALSE(UtilityModel::GetSound());
    EXPECT_FALSE(UtilityModel::GetMusic());
    EXPECT_TRUE(Shown("LoginPanel")) << "the lobby was loaded again";
}

TEST_F(LobbySceneTest, RegistrationMovesOnToTheOneTimePassword)
{
    Answer(Json(R"({"status":200,"register":true,"message":"Check your mail"})"));
    Press("ShowRegisterUI");
    Type("UserName", "Ann");
    Type("RegisterScript.EmailId", "ann@zorel.test");
    Type("RegisterScript.Password", "pw");
    Type("RegisterScript.ReEnterPassword", "pw");
    Press("RegisterBtn_New");
    ASSERT_TRUE(RunUntil([&] { return Shown("Otp_Verify"); }));
    EXPECT_FALSE(Shown("RegisterPanel"));
    EXPECT_EQ(Need<Engine::UI::Text>("OtpMessage").text, "Check your mail");
    // Set only once the registration answer has been used, so that this reply goes to the password
    // check.
    Answer(Json(R"({"status":200,"message":"Your e-mail address is verified; you can sign in"})"));
    Type("RegisterScript.OTP", "123456");
    Press("VerifyOTP");
    ASSERT_TRUE(RunUntilRequests(2));
    // Index 1 is the second request, after the registration. The test typed only the code in this
    // step, so the e-mail comes from the registration form, with @ encoded as %40.
    EXPECT_EQ(server.Requests()[1].body, "email=ann%40zorel.test&otp=123456");
    // The step closes and the sign-in panel takes over, the address filled.
    ASSERT_TRUE(RunUntil([&] { return !Shown("Otp_Verify"); }));
    EXPECT_TRUE(Shown("LoginPanel"));
    EXPECT_EQ(Need<Engine::UI::InputField>("LoginScript.EmailId").text(), "ann@zorel.test");
    EXPECT_TRUE(Shown("_infoMsg"));
    EXPECT_EQ(Need<Engine::UI::Text>("_infoMsg").text, "Your e-mail address is verified; you can sign in");
}

} // namespace
