/*
 * Drives a HeadlessHost through its listeners and setters: acting calls are reported to a call
 * listener, while extras, reachability and picks are answered from what was set. HostWithQueue
 * hands the host a "later" function, so deferred answers sit in a queue until RunLater. The last
 * two tests leave that function out; deferred work then goes to the next frame of the current
 * Runtime or, without one, is dropped with a log line.
 */
#include "engine/host/HeadlessHost.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"

namespace {

using namespace Engine;

// A headless host whose "later" is a queue the test runs.
struct HostWithQueue {
    std::vector<std::function<void()>> later;
    // Declared after `later`, so the queue exists before the host and outlives it. The lambda and
    // the listeners below capture `this`, so the struct must stay where it was built.
    HeadlessHost host{[this](std::function<void()> action) { later.push_back(std::move(action)); }};
    std::vector<HostCall> calls;
    std::vector<std::string> toasts;

    HostWithQueue()
    {
        host.SetCallListener([this](const HostCall& call) { calls.push_back(call); });
        host.SetToastListener([this](std::string_view text) { toasts.emplace_back(text); });
    }
    void RunLater()
    {
        // Takes the batch out first: an action that queues more work then adds to `later` and not
        // to the vector being walked, and that work waits for the next RunLater.
        auto batch = std::move(later);
        later.clear();
        for (auto& action : batch)
            action();
    }
};

TEST(HeadlessHost, BehavesAsAndroidWithAStableDeviceId)
{
    HostWithQueue h;
    EXPECT_TRUE(h.host.BehavesAsAndroid());
    EXPECT_TRUE(h.host.HasActivity());
    EXPECT_TRUE(h.host.IsReachable());
    EXPECT_FALSE(h.host.DeviceUniqueId().empty());
    EXPECT_EQ(h.host.DeviceUniqueId(), HeadlessHost::MachineDeviceId());
}

TEST(HeadlessHost, ActingCallsGoToTheCallListenerAndToastsAlsoToTheToastListener)
{
    HostWithQueue h;
    h.host.Finish();
    h.host.ShowToast("refused", ToastDuration::Short);
    EXPECT_TRUE(h.host.CoinSellerWhatsApp("+9100"));
    // Arguments are recorded as text, so ToastDuration::Short appears as "0".
    EXPECT_EQ(h.calls, (std::vector<HostCall>{{"finish", {}}, {"toast", {"refused", "0"}}, {"whatsApp", {"+9100"}}}));
    EXPECT_EQ(h.toasts, std::vector<std::string>{"refused"});
    EXPECT_TRUE(h.host.IsFinishRequested());
}

TEST(HeadlessHost, AnswersComeFromTheFrontEndsSettings)
{
    HostWithQueue h;
    h.host.SetExtras(ScriptedHost::Extras{{"userId", "7"}});
    EXPECT_TRUE(h.host.GetExtras().Value());
    EXPECT_EQ(h.host.GetExtraString("userId").Value(), "7");
    // Having no bundle is an answer and not an error: GetExtras still holds a value, which is
    // false.
    h.host.SetExtras(std::nullopt);
    EXPECT_FALSE(h.host.GetExtras().Value());
    h.host.SetReachable(false);
    EXPECT_FALSE(h.host.IsReachable());

    // The starting text tells "no answer yet" apart from an answer of nullopt.
    std::optional<std::string> picked = "unset";
    h.host.SetNextPick("/tmp/a.png");
    h.host.PickImage("Select a image", "image/png", [&](std::optional<std::string> path) { picked = path; });
    EXPECT_EQ(picked, "unset");
    h.RunLater();
    EXPECT_EQ(picked, "/tmp/a.png");
}

TEST(HeadlessHost, ThrowingListenerIsLoggedAndTheCallReturns)
{
    HostWithQueue h;
    h.host.SetCallListener([](const HostCall&) { throw std::runtime_error("closed pipe"); });
    LogCapture log;
    h.host.OpenURL("https://example.org");
    // Reaching this line is half the check: the exception must not leave OpenURL.
    EXPECT_TRUE(log.Contains("HeadlessHost: call listener failed: closed pipe"));
}

TEST(HeadlessHost, UiThreadWorkRunsOnTheNextFrameThroughTheRuntime)
{
    auto clock = std::make_shared<ManualClock>();
    Runtime runtime(clock);
    HeadlessHost host;
    std::vector<std::string> toasts;
    host.SetToastListener([&](std::string_view text) { toasts.emplace_back(text); });
    host.RunOnUiThread([&] { host.ShowToast("next frame", ToastDuration::Short); });
    EXPECT_TRUE(toasts.empty());
    runtime.RunFrames(1);
    EXPECT_EQ(toasts, std::vector<std::string>{"next frame"});
}

TEST(HeadlessHost, WithoutARuntimeDeferredWorkIsDroppedWithALogLine)
{
    // A Runtime that is still current would accept the work, and the drop could not be seen.
    ASSERT_EQ(Runtime::Current(), nullptr);
    HeadlessHost host;
    LogCapture log;
    bool ran = false;
    host.RunOnUiThread([&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(log.Contains("HeadlessHost: no frame loop is running"));
}

} // namespace
