/*
 * Checks the support chat handlers: one opens a web address holding the support number, the other
 * starts an installed messenger. Both are followed by a frame before their effect is examined, and
 * a recording host captures what they ask of the device.
 */
#include "device/ShareToSocialMedia.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/host/RecordingHost.h"
#include "state/HostSettings.h"

namespace {

using Engine::HostCall;

class ShareToSocialMediaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousHost = Engine::HostBridge::SetCurrent(host);
        // The leading plus matters: it must arrive as %2B, since a bare plus in a query is
        // commonly read as a space.
        HostSettings::Current().supportNumber = "+911234567890";
        share = Engine::GameObject::Create("ShareToSocialMedia")->AddComponent<ShareToSocialMedia>();
    }
    void TearDown() override
    {
        Engine::HostBridge::SetCurrent(previousHost);
        HostSettings::Current() = HostSettings{};
    }

    Engine::Runtime runtime{std::make_shared<Engine::ManualClock>()};
    std::shared_ptr<Engine::RecordingHost> host = std::make_shared<Engine::RecordingHost>();
    std::shared_ptr<Engine::HostBridge> previousHost;
    ShareToSocialMedia* share = nullptr;
};

TEST_F(ShareToSocialMediaTest, WhatsAppChatOpensAtTheEndOfTheFrameWithTheNumberEncoded)
{
    share->Share();
    EXPECT_TRUE(host->Calls().empty());
    runtime.RunFrames(1);
    EXPECT_EQ(host->Calls(),
              (std::vector<HostCall>{{"openURL", {"https://api.whatsapp.com/send?phone=%2B911234567890&text="}}}));
}

TEST_F(ShareToSocialMediaTest, TelegramStartsOnlyWhenInstalled)
{
    Engine::LogCapture log;
    share->ShareT();
    runtime.RunFrames(1);
    // No launch intent has been set on the host yet, so the press leads to a log entry naming the
    // package.
    EXPECT_EQ(host->Count("startActivity"), 0u);
    EXPECT_TRUE(log.Contains("org.telegram.messenger"));

    host->SetLaunchIntents({"org.telegram.messenger"});
    share->ShareT();
    runtime.RunFrames(1);
    // Comparing the full list also shows that the first, failed attempt left no host call behind.
    EXPECT_EQ(host->Calls(), (std::vector<HostCall>{{"startActivity", {"org.telegram.messenger"}}}));
}

} // namespace
