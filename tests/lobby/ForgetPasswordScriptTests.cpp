/*
 * Exercises the password reset form on a bare panel and four input fields instead of the whole
 * lobby scene. Each test fills fields, presses a button and then looks at what the rig's server
 * received. Answers must be set before the press that triggers them, and the request list grows
 * through a test, so later checks count from its start.
 */
#include "lobby/ForgetPasswordScript.h"

#include "WebRequestHandlerTestRig.h"

namespace {

using LobbyScripts::ForgetPasswordScript;
using LobbyTest::Json;

class ForgetPasswordScriptTest : public LobbyTest::LobbyRig {
protected:
    void SetUp() override
    {
        LobbyRig::SetUp();
        auto field = [](const char* name) {
            return Engine::GameObject::Create(name)->AddComponent<Engine::UI::InputField>();
        };
        panel = Engine::GameObject::Create("ForgetPasswordPanel");
        // The callback wires the references as the component is added, so they are in place before
        // the first frame runs below.
        script = Engine::GameObject::Create("ForgetPasswordScript")
                     ->AddComponent<ForgetPasswordScript>([&](ForgetPasswordScript& s) {
                         s.ForgetPasswordPanel = panel;
                         s.EmailId = field("ForgetPasswordScript.EmailId");
                         s.Password = field("ForgetPasswordScript.Password");
                         s.ReEnterPassword = field("ForgetPasswordScript.ReEnterPassword");
                         s.OTP = field("ForgetPasswordScript.OTP");
                     });
        runtime.RunFrames(1);
    }

    Engine::GameObject* panel = nullptr;
    ForgetPasswordScript* script = nullptr;
};

TEST_F(ForgetPasswordScriptTest, EachStepNeedsItsFieldsFilled)
{
    // Here every field is still empty; the OK press below has an address but no code or passwords.
    // The ten frames give a wrongly started request time to arrive.
    script->SendOTPBtn();
    script->EmailId->SetText("ann@zorel.test");
    script->OkBtn();
    runtime.RunFrames(10);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ForgetPasswordScriptTest, MatchingPasswordsAreSentAndAnAcceptedResetClosesThePanel)
{
    script->EmailId->SetText("ann@zorel.test");
    script->OTP->SetText("123456");
    // Two passwords that differ send nothing.
    script->Password->SetText("brand-nwe");
    script->ReEnterPassword->SetText("brand-new");
    script->OkBtn();
    runtime.RunFrames(10);
    EXPECT_TRUE(server.Requests().empty());
    host->RunPending();
    EXPECT_EQ(host->Toasts(), std::vector<std::string>{"The passwords do not match"});
    script->Password->SetText("brand-new");
    Answer(Json(R"({"status":400,"message":"expired"})"));
    script->OkBtn();
    ASSERT_TRUE(RunUntilRequests(1));
    // The refusal stands in the body's status field, and the panel must stay open so the player
    // can try again.
    EXPECT_TRUE(panel->activeSelf());

    Answer(Json(R"({"status":200,"message":"changed"})"));
    script->OkBtn();
    ASSERT_TRUE(RunUntilRequests(2));
    EXPECT_FALSE(panel->activeSelf());
    // Index 1 is the accepted attempt, as the refused one was also recorded. The body is
    // form-encoded, which turns @ into %40.
    EXPECT_EQ(server.Requests()[1].target, "/auth/verifyForgetOTP");
    EXPECT_EQ(server.Requests()[1].body, "email=ann%40zorel.test&otp=123456&new_password=brand-new");
}

} // namespace
