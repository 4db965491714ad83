/*
 * Checks that toast requests are queued on the current host and shown only when its pending work
 * runs. The fixture installs a RecordingHost, the tests ask for toasts through AndroidToastMsg,
 * and RunPending plays the part of the UI thread. What the host recorded is then compared,
 * including order and text.
 */
#include "device/AndroidToastMsg.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/host/RecordingHost.h"

namespace {

using Engine::HostBridge;
using Engine::HostCall;
using Engine::RecordingHost;

class AndroidToastMsgTest : public ::testing::Test {
protected:
    // SetCurrent hands back the host it replaces, and TearDown reinstates it so that no test
    // leaves its recorder behind for the next.
    void SetUp() override { previous = HostBridge::SetCurrent(host); }
    void TearDown() override { HostBridge::SetCurrent(previous); }

    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    std::shared_ptr<HostBridge> previous;
};

TEST_F(AndroidToastMsgTest, ToastIsMadeOnTheUiThreadAsShortToast)
{
    AndroidToastMsg::ShowAndroidToastMessage("Insufficient balance");
    // Nothing may be shown yet: the request has only been queued. The "0" expected below is
    // Android's Toast.LENGTH_SHORT.
    EXPECT_TRUE(host->Calls().empty());
    EXPECT_EQ(host->PendingCount(), 1u);
    host->RunPending();
    EXPECT_EQ(host->Calls(), (std::vector<HostCall>{{"toast", {"Insufficient balance", "0"}}}));
}

TEST_F(AndroidToastMsgTest, TextIsCapturedWhenTheToastIsAskedFor)
{
    std::string message = "first";
    AndroidToastMsg::ShowAndroidToastMessage(message);
    // Changed between asking and running, so queued work that merely referred to the caller's
    // string would show "changed".
    message = "changed";
    host->RunPending();
    EXPECT_EQ(host->Toasts(), std::vector<std::string>{"first"});
}

TEST_F(AndroidToastMsgTest, DefaultMessageEmptyTextAndTwoRequestsGiveOneToastEach)
{
    AndroidToastMsg::ShowAndroidDefaltMessage();
    AndroidToastMsg::ShowAndroidToastMessage("");
    AndroidToastMsg::ShowAndroidToastMessage("x");
    AndroidToastMsg::ShowAndroidToastMessage("x");
    host->RunPending();
    // Equal texts are not merged and an empty one is not dropped: four requests give four toasts,
    // in the order asked.
    EXPECT_EQ(host->Toasts(), (std::vector<std::string>{"something went wrong", "", "x", "x"}));
}

TEST_F(AndroidToastMsgTest, NothingHappensWithoutAndroidOrWithoutAnActivity)
{
    host->SetBehavesAsAndroid(false);
    AndroidToastMsg::ShowAndroidToastMessage("a");
    AndroidToastMsg::ShowAndroidDefaltMessage();
    host->SetBehavesAsAndroid(true);
    host->SetHasActivity(false);
    AndroidToastMsg::ShowAndroidToastMessage("b");
    // The count is checked without running anything, which shows that requests are turned away
    // when made, not later.
    EXPECT_EQ(host->PendingCount(), 0u);
    EXPECT_TRUE(host->Calls().empty());
}

TEST_F(AndroidToastMsgTest, ToastGoesToTheHostThatWasCurrentWhenAsked)
{
    AndroidToastMsg::ShowAndroidToastMessage("asked here");
    auto other = std::make_shared<RecordingHost>();
    // Swapped while the toast is still queued; looking up the current host only at run time would
    // send it to `other`.
    HostBridge::SetCurrent(other);
    host->RunPending();
    EXPECT_EQ(host->Toasts(), std::vector<std::string>{"asked here"});
    EXPECT_TRUE(other->Calls().empty());
}

} // namespace
