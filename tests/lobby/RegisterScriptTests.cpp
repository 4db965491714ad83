/*
 * Runs the sign-up form against a local test server, from the typed fields through the request
 * body to the panels and texts that the answer changes. Each test sets the reply first, presses a
 * button on the script, and then runs frames until the expected number of requests has arrived.
 * Sign-up and code verification are separate requests, and the status in the answer decides which
 * part of the screen is shown. Requests pile up over a test, so the counts passed to
 * RunUntilRequests are running totals.
 */
#include "lobby/RegisterScript.h"

#include "WebRequestHandlerTestRig.h"

namespace {

using LobbyScripts::RegisterScript;
using LobbyTest::Json;
using LobbyTest::Reply;

class RegisterScriptTest : public LobbyTest::LobbyRig {
protected:
    void SetUp() override
    {
        LobbyRig::SetUp();
        auto field = [](const char* name) {
            return Engine::GameObject::Create(name)->AddComponent<Engine::UI::InputField>();
        };
        panel = Engine::GameObject::Create("RegisterPanel");
        registerButton = Engine::GameObject::Create("Register_btn");
        verify = Engine::GameObject::Create("Otp_Verify");
        // Hidden at the start, so a test that finds it active knows that a sign-up answer opened
        // it.
        verify->SetActive(false);
        message = Engine::GameObject::Create("ShowMessageText")->AddComponent<Engine::UI::Text>();
        otpMessage = Engine::GameObject::Create("OtpMessage")->AddComponent<Engine::UI::Text>();
        script = Engine::GameObject::Create("RegisterScript")->AddComponent<RegisterScript>([&](RegisterScript& s) {
            s.RegisterPanel = panel;
            s.Register_btn = registerButton;
            s.Otp_Verify = verify;
            s.UserName = field("UserName");
            s.Password = field("RegisterScript.Password");
            s.ReEnterPassword = field("RegisterScript.ReEnterPassword");
            s.MobileNo = field("MobileNo");
            s.EmailId = field("RegisterScript.EmailId");
            s.Referral_UserId = field("Referral_UserId");
            s.OTP = field("RegisterScript.OTP");
            s.ShowMessageText = message;
            s.OtpMessage = otpMessage;
        });
        // One frame lets the new component start up before a test uses it; the first test relies
        // on the message line being hidden by then.
        runtime.RunFrames(1);
    }

    Engine::GameObject* panel = nullptr;
    Engine::GameObject* registerButton = nullptr;
    Engine::GameObject* verify = nullptr;
    Engine::UI::Text* message = nullptr;
    Engine::UI::Text* otpMessage = nullptr;
    RegisterScript* script = nullptr;
};

TEST_F(RegisterScriptTest, MobileNumberMustBeDigitsOnly)
{
    EXPECT_FALSE(message->gameObject()->activeSelf()) << "the message line starts hidden";
    struct Case {
        const char* typed;
        bool warned;
    };
    for (const Case c : {Case{"9876543210", false}, Case{"98a7", true}, Case{"", true}, Case{"+91", true}}) {
        // Going through "x" makes the next SetText a real change even when the typed text is
        // empty. The message is cleared again afterwards because "x" is no number either and may
        // leave its own warning behind.
        message->text = "";
        script->MobileNo->SetText("x");
        message->text = "";
        script->MobileNo->SetText(c.typed);
        EXPECT_EQ(message->text == "Please Enter Number Only", c.warned) << c.typed;
    }
}

TEST_F(RegisterScriptTest, SignUpSendsTheReEnteredPasswordOnlyWhenEmailOrOtpIsFilled)
{
    // With every field empty the button must send nothing, even after ten frames in which a
    // request could have gone out.
    script->RegisterBtn_New();
    runtime.RunFrames(10);
    EXPECT_TRUE(server.Requests().empty());

    // Two passwords that differ: said on the message line, nothing sent.
    script->UserName->SetText("Ann");
    script->Password->SetText("first");
    script->ReEnterPassword->SetText("second");
    script->MobileNo->SetText("98765");
    script->EmailId->SetText("ann@zorel.test");
    script->RegisterBtn_New();
    runtime.RunFrames(10);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(message->gameObject()->activeSelf());
    EXPECT_EQ(message->text, "The passwords do not match");

    script->Password->SetText("second");
    script->RegisterBtn_New();
    ASSERT_TRUE(RunUntilRequests(1));
    EXPECT_EQ(server.Requests()[0].target, "/auth/signUp");
    // The agreed password travels once, with no second field for the repeated entry, and the @ of
    // the address is form-encoded as %40.
    EXPECT_EQ(server.Requests()[0].body, "username=Ann&email=ann%40zorel.test&password=second&phone=98765");
}

// The code step says where the code went, shows a refusal, can be closed
// back to the form, and closes on a verified e-mail.
TEST_F(RegisterScriptTest, TheCodeStepIsAStepOfItsOwn)
{
    // Only the e-mail is filled: two empty passwords count as equal, so the request still goes
    // out.
    script->EmailId->SetText("ann@zorel.test");
    // Here register is false and in the table below it is true, yet both open the code step, so it
    // is status 200 that decides.
    Answer(Json(R"({"status":200,"register":false,"message":"We sent a one-time password to ann@zorel.test"})"));
    script->RegisterBtn_New();
    ASSERT_TRUE(RunUntilRequests(1));
    ASSERT_TRUE(verify->activeSelf());
    EXPECT_EQ(otpMessage->text, "We sent a one-time password to ann@zorel.test");

    script->CloseOtpUI();
    EXPECT_FALSE(verify->activeSelf());
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(registerButton->activeSelf());

    script->RegisterBtn_New();
    ASSERT_TRUE(RunUntilRequests(2));
    // Set only after the second sign-up request has arrived, so that the refusal answers VerifyOTP
    // and not the sign-up.
    Answer(Json(R"({"status":401,"register":false,"message":"The one-time password is wrong"})"));
    script->OTP->SetText("000000");
    script->VerifyOTP();
    ASSERT_TRUE(RunUntilRequests(3));
    EXPECT_EQ(server.Requests()[2].body, "email=ann%40zorel.test&otp=000000");
    EXPECT_TRUE(verify->activeSelf());
    EXPECT_EQ(otpMessage->text, "The one-time password is wrong");

    Answer(Json(R"({"status":200,"register":true,"message":"verified"})"));
    script->OTP->SetText("123456");
    script->VerifyOTP();
    ASSERT_TRUE(RunUntilRequests(4));
    // A verified code closes the form as well as the code step, brings the register button back
    // and empties the code field, unlike the refusal above, which leaves the step open.
    EXPECT_FALSE(verify->activeSelf());
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(registerButton->activeSelf());
    EXPECT_EQ(script->OTP->text(), "");
}

TEST_F(RegisterScriptTest, SignUpAnswerDecidesWhatTheScreenShows)
{
    struct Case {
        const char* name;
        Reply reply;
        bool panelShown, registerShown, verifyShown, messageShown;
        const char* messageText;
    };
    // On 200 the message text is set although its line stays hidden, since the code step takes
    // over. On 401 the form stays and the line is shown. Another status, or a broken reply, leaves
    // even the text at "before".
    const Case cases[] = {
        {"200", Json(R"({"status":200,"register":true,"message":"OTP sent"})"), false, false, true, false, "OTP sent"},
        {"401", Json(R"({"status":401,"register":false,"message":"Email already used"})"), true, true, false, true,
         "Email already used"},
        {"other", Json(R"({"status":500,"message":"later"})"), true, true, false, false, "before"},
        {"broken", LobbyTest::Broken(), true, true, false, false, "before"},
    };
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The 200 row hides the form and the button, so each row has to put them back. The
        // visibility of the message line is left alone on purpose of the check: the 401 row shows
        // it, and the next row passes only if a new attempt hides it again.
        panel->SetActive(true);
        registerButton->SetActive(true);
        verify->SetActive(false);
        message->text = "before";
        script->EmailId->SetText("ann@zorel.test");
        Answer(c.reply);
        script->RegisterBtn_New();
        ASSERT_TRUE(RunUntilRequests(++sent));
        EXPECT_EQ(panel->activeSelf(), c.panelShown);
        EXPECT_EQ(registerButton->activeSelf(), c.registerShown);
        EXPECT_EQ(verify->activeSelf(), c.verifyShown);
        EXPECT_EQ(message->gameObject()->activeSelf(), c.messageShown);
        EXPECT_EQ(message->text, c.messageText);
    }
}

} // namespace
