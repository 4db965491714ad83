/*
 * Drives the referral panel's share, copy and open/close handlers against a recording host, so
 * that what would reach the device is read back as a list of named calls. The fixture installs
 * that host in place of the current one, wires a script to a panel and runs one frame before a
 * test body starts. Shares span frames: one stays in progress until the application has focus, so
 * the tests queue focus changes and step frames by hand. The host bridge, host settings and user
 * detail are shared statics, which is why they are put back after a test.
 */
#include "device/ReferAndEarnScript.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/host/RecordingHost.h"
#include "state/HostSettings.h"
#include "state/UserDetail.h"

namespace {

using Engine::HostCall;

class ReferAndEarnScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetCurrent returns the bridge it replaces, kept here so that TearDown can reinstate it
        // for later tests.
        previousHost = Engine::HostBridge::SetCurrent(host);
        // The link becomes the last line of the shared text, so the expected invitation below
        // depends on this value.
        HostSettings::Current().downloadLink = "https://example.test/get";
        UserDetail::Clear();
        panel = Engine::GameObject::Create("ReferAndEarnPanel");
        // The panel is assigned in the callback, so the script has it before the first frame runs.
        script = Engine::GameObject::Create("ReferAndEarnScript")
                     ->AddComponent<ReferAndEarnScript>([this](ReferAndEarnScript& s) { s.ReferAndEarnPanel = panel; });
        runtime.RunFrames(1);
    }
    void TearDown() override
    {
        Engine::HostBridge::SetCurrent(previousHost);
        HostSettings::Current() = HostSettings{};
        UserDetail::Clear();
    }

    // The chooser calls: {action, type, subject, text, package, title}.
    std::vector<HostCall> Choosers() const
    {
        std::vector<HostCall> out;
        // Other host calls are left out, so the sizes checked by the tests count choosers alone.
        for (const auto& call : host->Calls())
            if (call.name == "startChooser")
                out.push_back(call);
        return out;
    }

    Engine::Runtime runtime{std::make_shared<Engine::ManualClock>()};
    std::shared_ptr<Engine::RecordingHost> host = std::make_shared<Engine::RecordingHost>();
    std::shared_ptr<Engine::HostBridge> previousHost;
    Engine::GameObject* panel = nullptr;
    ReferAndEarnScript* script = nullptr;
};

TEST_F(ReferAndEarnScriptTest, ShareSendsTheInvitationIntentToTheChosenApp)
{
    script->ShareWhatsAppBtn();
    ASSERT_EQ(Choosers().size(), 1u);
    EXPECT_EQ(Choosers()[0].args,
              (std::vector<std::string>{"android.intent.action.SEND", "text/plain",
                                        "I challenge you to beat my high score in Tessavon",
                                        "I challenge you to beat my high score in Tessavon. Get the Tessavon app "
                                        "from the link below. \nCheers\n\nhttps://example.test/get",
                                        "com.whatsapp", "Share your high score"}));
}

TEST_F(ReferAndEarnScriptTest, PressesDuringAShareAreIgnoredAndTheRunningShareKeepsItsTarget)
{
    // Without focus the share stays open over several frames; with focus it would end on the next
    // one and the later presses would not overlap it. The frame after this delivers the queued
    // change.
    runtime.QueueFocus(false);
    runtime.RunFrames(1);
    script->SharefacebookBtn();
    script->ShareWhatsAppBtn();
    script->ShareWhatsAppBtn();
    runtime.RunFrames(5);
    ASSERT_EQ(Choosers().size(), 1u);
    // Argument 4 is the package. The chooser got the first press's target, while the field already
    // holds the last one pressed: an ignored press still overwrites packageName.
    EXPECT_EQ(Choosers()[0].args[4], "com.facebook.katana");
    EXPECT_EQ(script->packageName, "com.whatsapp");
    EXPECT_TRUE(script->isProcessing);

    // Back in focus: the share ends and the next press shares again.
    runtime.QueueFocus(true);
    runtime.RunFrames(2);
    EXPECT_FALSE(script->isProcessing);
    // ShareText sends to whatever packageName holds, here the target left behind by the ignored
    // presses.
    script->ShareText();
    ASSERT_EQ(Choosers().size(), 2u);
    EXPECT_EQ(Choosers()[1].args[4], "com.whatsapp");
}

TEST_F(ReferAndEarnScriptTest, AShareWhileFocusedEndsOnTheNextFrame)
{
    script->ShareText();
    EXPECT_TRUE(script->isProcessing);
    runtime.RunFrames(1);
    EXPECT_FALSE(script->isProcessing);
}

TEST_F(ReferAndEarnScriptTest, CopyPutsTheReferralIdOrElseTheInvitationOnTheClipboard)
{
    struct Case {
        std::string referId;
        std::string copied;
    };
    const Case cases[] = {
        {"R-2041", "R-2041"},
        {"", ReferAndEarnScript::InvitationText()},
    };
    for (const auto& c : cases) {
        // Clearing first lets each row compare the whole call list with exactly one clipboard
        // call.
        host->ClearCalls();
        UserDetail::refer_id = c.referId;
        script->CopyTextBtn();
        EXPECT_EQ(host->Calls(), (std::vector<HostCall>{{"setClipboard", {c.copied}}})) << c.referId;
    }
}

TEST_F(ReferAndEarnScriptTest, PanelOpensAndCloses)
{
    // Starting closed makes the later active state the work of ShowReferAndEarnUI.
    panel->SetActive(false);
    script->ShowReferAndEarnUI();
    EXPECT_TRUE(panel->activeSelf());
    script->CloseReferAndEarnUI();
    EXPECT_FALSE(panel->activeSelf());
}

} // namespace
