/*
 * Checks the process-wide current host: SetCurrent installs a host and hands back the one before
 * it, and Current falls back to a default host after null was set. The fixture puts the earlier
 * host back, because tests in one process share that slot. DefaultHost is also driven directly, to
 * see that it leaves callbacks uncalled.
 */
#include "engine/host/HostBridge.h"

#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "engine/host/DefaultHost.h"
#include "engine/host/RecordingHost.h"

namespace {

using namespace Engine;

// Restores whatever host was current before the test.
class CurrentHostTest : public ::testing::Test {
protected:
    void TearDown() override { HostBridge::SetCurrent(previous); }
    // Set while the fixture is built, before the test body swaps the host, and keeps that host
    // alive meanwhile.
    std::shared_ptr<HostBridge> previous = HostBridge::Current();
};

TEST_F(CurrentHostTest, CurrentIsNeverNullAndDefaultsToAHostThatIsNotAndroid)
{
    HostBridge::SetCurrent(nullptr);
    auto host = HostBridge::Current();
    ASSERT_NE(host, nullptr);
    EXPECT_FALSE(host->BehavesAsAndroid());
    EXPECT_FALSE(host->HasActivity());
    EXPECT_TRUE(host->IsReachable());
    ASSERT_TRUE(host->GetExtras().Ok());
    // A missing bundle is a valid answer of false, whereas VersionCode below has no value to give
    // and is an error.
    EXPECT_FALSE(host->GetExtras().Value());
    EXPECT_FALSE(host->VersionCode().Ok());
    EXPECT_FALSE(host->CoinSellerWhatsApp("+1"));
    EXPECT_FALSE(host->StartLaunchIntent("any.package"));
}

TEST_F(CurrentHostTest, SetCurrentInstallsAHostAndReturnsThePreviousOne)
{
    auto recording = std::make_shared<RecordingHost>();
    auto before = HostBridge::SetCurrent(recording);
    EXPECT_EQ(HostBridge::Current(), recording);
    EXPECT_EQ(HostBridge::SetCurrent(nullptr), recording);
    EXPECT_NE(HostBridge::Current(), recording);
    EXPECT_NE(HostBridge::Current(), nullptr);
    (void)before;
}

TEST(DefaultHost, AsksForNothingLaterAndNeverAnswers)
{
    DefaultHost host;
    bool ran = false;
    host.RunOnUiThread([&] { ran = true; });
    host.PickImage("t", "image/png", [&](std::optional<std::string>) { ran = true; });
    host.ShareSheet({}, [&](ShareResult, std::string) { ran = true; });
    EXPECT_FALSE(ran);
}

} // namespace
