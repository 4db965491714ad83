/*
 * Checks that a RecordingHost stores acting calls as a name with text arguments, keeps queries in
 * a separate list, and answers from what the test has set. A test scripts answers or failures
 * through the setters, makes the call, then reads Calls, Queries, Toasts or Count. Callbacks of
 * picks, share sheets and UI-thread work wait until RunPending, so a test sees no answer before it
 * runs them.
 */
#include "engine/host/RecordingHost.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Log.h"

namespace {

using namespace Engine;

// One row of the acting-call table: `act` runs on a new host, and `expected` is the single entry
// that Calls must then hold.
struct ActingCase {
    const char* name;
    std::function<void(RecordingHost&)> act;
    HostCall expected;
};

TEST(RecordingHost, EveryActingCallIsRecordedWithItsNameAndArguments)
{
    SendIntent share{"android.intent.action.SEND", "text/plain", "subject", "text", "com.example.chat"};
    // A toast duration is recorded as its number, so Short gives "0", while orientation and sleep
    // time-out are recorded by name. The chooser puts the fields of the intent first and its title
    // last.
    const std::vector<ActingCase> cases = {
        {"finish", [](RecordingHost& h) { h.Finish(); }, {"finish", {}}},
        {"toast", [](RecordingHost& h) { h.ShowToast("hi", ToastDuration::Short); }, {"toast", {"hi", "0"}}},
        {"chooser",
         [&](RecordingHost& h) { h.StartChooser(share, "Share"); },
         {"startChooser",
          {"android.intent.action.SEND", "text/plain", "subject", "text", "com.example.chat", "Share"}}},
        {"launch intent",
         [](RecordingHost& h) {
             // StartLaunchIntent succeeds for a package in this list. Setting the list is not an
             // acting call, so it adds no entry of its own.
             h.SetLaunchIntents({"org.example.app"});
             EXPECT_TRUE(h.StartLaunchIntent("org.example.app"));
         },
         {"startActivity", {"org.example.app"}}},
        {"whatsApp", [](RecordingHost& h) { EXPECT_TRUE(h.CoinSellerWhatsApp("+911234")); }, {"whatsApp", {"+911234"}}},
        {"Call", [](RecordingHost& h) { EXPECT_TRUE(h.CoinSellerCall("+911234")); }, {"Call", {"+911234"}}},
        {"openURL",
         [](RecordingHost& h) { h.OpenURL("https://example.org/send?phone=1&text="); },
         {"openURL", {"https://example.org/send?phone=1&text="}}},
        {"clipboard", [](RecordingHost& h) { h.SetClipboard("hello"); }, {"setClipboard", {"hello"}}},
        {"web view", [](RecordingHost& h) { h.OpenWebView("https://pay/x"); }, {"openWebView", {"https://pay/x"}}},
        {"close web view", [](RecordingHost& h) { h.CloseWebView(); }, {"closeWebView", {}}},
        {"pick",
         [](RecordingHost& h) { h.PickImage("Select a image", "image/png", nullptr); },
         {"pickImage", {"Select a image", "image/png"}}},
        {"share sheet",
         [](RecordingHost& h) {
             h.ShareSheet({"/tmp/share.png", "", "", ""}, nullptr);
         },
         {"shareSheet", {"/tmp/share.png", "", "", ""}}},
        {"orientation",
         [](RecordingHost& h) { h.SetOrientation(ScreenOrientation::Portrait); },
         {"setOrientation", {"Portrait"}}},
        {"sleep",
         [](RecordingHost& h) { h.SetSleepTimeout(SleepTimeout::NeverSleep); },
         {"setSleepTimeout", {"NeverSleep"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        c.act(host);
        // Compares the whole list, so an extra entry fails the row as well as a wrong one.
        EXPECT_EQ(host.Calls(), std::vector<HostCall>{c.expected});
    }
}

TEST(RecordingHost, DefaultsBehaveAsAndroidWithoutABundle)
{
    RecordingHost host;
    EXPECT_TRUE(host.BehavesAsAndroid());
    EXPECT_TRUE(host.HasActivity());
    EXPECT_TRUE(host.IsReachable());
    EXPECT_EQ(host.DeviceUniqueId(), "recording-device");
    ASSERT_TRUE(host.GetExtras().Ok());
    EXPECT_FALSE(host.GetExtras().Value());
    // Reading a name without a bundle gives an empty string and not an error.
    EXPECT_EQ(host.GetExtraString("userId").Value(), "");
    EXPECT_EQ(host.VersionCode().Value(), 1);
    EXPECT_FALSE(host.IsFinishRequested());
}

TEST(RecordingHost, ExtrasAnswerTheBundleAndAbsentNamesReadEmpty)
{
    RecordingHost host;
    host.SetExtras(ScriptedHost::Extras{{"userId", "42"}, {"GameId", "4"}});
    ASSERT_TRUE(host.GetExtras().Ok());
    EXPECT_TRUE(host.GetExtras().Value());
    EXPECT_EQ(host.GetExtraString("userId").Value(), "42");
    EXPECT_EQ(host.GetExtraString("url").Value(), "");
    // The two GetExtras checks above are queries too and take entries 0 and 1, so the first string
    // read is entry 2. Another query placed before it would shift that index.
    ASSERT_GE(host.Queries().size(), 3u);
    EXPECT_EQ(host.Queries()[2], (HostCall{"getString", {"userId"}}));
    EXPECT_TRUE(host.Calls().empty());
}

TEST(RecordingHost, CallsThatThrowOnThePhoneAnswerTheHostsMessage)
{
    RecordingHost host;
    host.SetExtras(ScriptedHost::Extras{{"userId", "42"}});
    // The failure is tied to one name: "userId" still answers from the bundle.
    host.FailGetExtraString("url", "getString failed");
    EXPECT_EQ(host.GetExtraString("url").Error(), "getString failed");
    EXPECT_EQ(host.GetExtraString("userId").Value(), "42");
    // An empty message takes the failure away again; "url" is not in the bundle, so it then reads
    // as a plain empty answer.
    host.FailGetExtraString("url", "");
    EXPECT_TRUE(host.GetExtraString("url").Ok());

    host.FailGetExtras("no intent");
    EXPECT_EQ(host.GetExtras().Error(), "no intent");
    host.FailVersionCode("NameNotFoundException");
    EXPECT_EQ(host.VersionCode().Error(), "NameNotFoundException");
    // Setting a version code also ends the failure set just before.
    host.SetVersionCode(12);
    EXPECT_EQ(host.VersionCode().Value(), 12);
}

TEST(RecordingHost, MissingCoinSellerClassOrLaunchIntentCallsNothing)
{
    RecordingHost host;
    host.SetCoinSellerClass(false);
    EXPECT_FALSE(host.CoinSellerWhatsApp("+1"));
    EXPECT_FALSE(host.CoinSellerCall("+1"));
    EXPECT_FALSE(host.HasLaunchIntent("org.telegram.messenger"));
    EXPECT_FALSE(host.StartLaunchIntent("org.telegram.messenger"));
    // A refused call leaves no entry, so a recorded call means that it went through.
    EXPECT_TRUE(host.Calls().empty());
}

TEST(RecordingHost, FinishIsRecordedAndRequested)
{
    RecordingHost host;
    host.Finish();
    EXPECT_TRUE(host.IsFinishRequested());
    EXPECT_EQ(host.Count("finish"), 1u);
}

TEST(RecordingHost, PickAnswersLaterOnceAndOnlyTheNextPickGetsTheSetPath)
{
    RecordingHost host;
    std::vector<std::optional<std::string>> answers;
    auto keep = [&](std::optional<std::string> path) { answers.push_back(std::move(path)); };
    // One path for two picks: the first callback gets it and the second gets nullopt, since a pick
    // uses the path up.
    host.SetNextPick("/home/p/pic.png");
    host.PickImage("Select a image", "image/png", keep);
    host.PickImage("Select a image", "image/png", keep);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(host.RunPending(), 2u);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0], "/home/p/pic.png");
    EXPECT_EQ(answers[1], std::nullopt);
    // Nothing is left, so a callback cannot be answered twice.
    EXPECT_EQ(host.RunPending(), 0u);
}

TEST(RecordingHost, ShareSheetAnswersTheSetOutcomeLater)
{
    RecordingHost host;
    host.SetShareAnswer(ShareResult::Shared, "com.example.chat");
    std::string answer;
    host.ShareSheet({"/tmp/share.png", "", "", ""}, [&](ShareResult result, std::string target) {
        answer = std::string(ToString(result)) + " " + target;
    });
    // The outcome was set before the call, yet the callback still has to wait for RunPending.
    EXPECT_EQ(answer, "");
    host.RunPending();
    EXPECT_EQ(answer, "Shared com.example.chat");
}

TEST(RecordingHost, UiThreadWorkRunsInOrderAndWorkQueuedMeanwhileWaits)
{
    RecordingHost host;
    std::vector<int> order;
    host.RunOnUiThread([&] {
        order.push_back(1);
        host.RunOnUiThread([&] { order.push_back(3); });
    });
    host.RunOnUiThread([&] { order.push_back(2); });
    // Two and not three: the inner work is queued only when the first action runs.
    EXPECT_EQ(host.PendingCount(), 2u);
    // RunPending handles what was waiting when it began. The work that adds 3 arrives during the
    // run and stays for the next one, so work that queues itself again cannot keep one run going
    // forever.
    EXPECT_EQ(host.RunPending(), 2u);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(host.RunPending(), 1u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(RecordingHost, ThrowingDeferredWorkIsLoggedAndTheNextStillRuns)
{
    RecordingHost host;
    LogCapture log;
    bool second = false;
    host.RunOnUiThread([] { throw std::runtime_error("boom"); });
    // Throws an int, which is no std::exception, so the host needs a catch for other types as
    // well. There is no message to log for it, unlike "boom" above.
    host.PickImage("t", "image/png", [](std::optional<std::string>) { throw 7; });
    host.RunOnUiThread([&] { second = true; });
    host.RunPending();
    EXPECT_TRUE(second);
    EXPECT_TRUE(log.Contains("Host runOnUiThread callback failed: boom"));
    EXPECT_TRUE(log.Contains("Host pickImage callback failed"));
}

TEST(RecordingHost, ToastsListsShownTextsAndClearCallsForgetsThem)
{
    RecordingHost host;
    host.ShowToast("one", ToastDuration::Short);
    host.OpenURL("u");
    host.ShowToast("", ToastDuration::Long);
    // The URL opened in between is not listed, and a toast with empty text still counts.
    EXPECT_EQ(host.Toasts(), (std::vector<std::string>{"one", ""}));
    // ToastDuration::Long is recorded as "1".
    EXPECT_EQ(host.Calls().back(), (HostCall{"toast", {"", "1"}}));
    host.ClearCalls();
    EXPECT_TRUE(host.Calls().empty());
}

} // namespace
