/*
 * Tests the desktop host with its effects on the system replaced by callbacks that write into the
 * fixture. MakeHost sets up the link opener, the toast overlay and the path prompt; a test then
 * calls the host and compares what was recorded. Answers to a pick arrive only when the runtime
 * runs a frame, so the pick tests call RunFrames before they look at them. The rule for links is a
 * static function and is checked without a host.
 */
#include "frontend/window/DesktopHost.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"
#include "engine/host/HostCall.h"

using Frontend::DesktopHost;

namespace {

// A desktop host on a manual-clock runtime that records what it would
// start, shows and ask, instead of doing it.
class DesktopHostTest : public ::testing::Test {
protected:
    // With scripted set, picks are answered from SetNextPick; otherwise they go to the prompt. The
    // callbacks hold a pointer to the fixture, so the host must not be used after the test that
    // made it.
    std::shared_ptr<DesktopHost> MakeHost(bool scripted)
    {
        DesktopHost::Options options;
        options.scriptedPicks = scripted;
        options.dialogs = {};
        options.openWith = [this](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return true;
        };
        options.showToast = [this](std::string_view text) { toasts.emplace_back(text); };
        options.askPath = [this](std::string title, Engine::PickAnswer answer) {
            asked.push_back(title);
            // Kept rather than called, so that the test decides when the user answers and can
            // start a second pick meanwhile.
            pendingAnswer = std::move(answer);
        };
        auto host = std::make_shared<DesktopHost>(std::move(options));
        host->SetCallListener([this](const Engine::HostCall& call) { calls.push_back(call.name); });
        return host;
    }

    Engine::Runtime runtime{std::make_shared<Engine::ManualClock>()};
    std::vector<std::vector<std::string>> launched;
    std::vector<std::string> toasts;
    std::vector<std::string> asked;
    std::vector<std::string> calls;
    Engine::PickAnswer pendingAnswer;
};

} // namespace

TEST(DesktopHostLinks, OnlyHttpAndHttpsLinksOpen)
{
    struct Case {
        const char* url;
        bool opens;
    };
    // The scheme is compared without regard to case. A text such as --help has to be refused
    // because the opener program would read it as an option, not as a link.
    const Case cases[] = {
        {"https://pay.example.test/order?id=7&amount=100", true},
        {"HTTP://example.test/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://example.test/a b", false},  // a space would split the link
        {"https://example.test/\nrm", false}, // so would a line break
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopHost::IsOpenableLink(c.url), c.opens) << c.url;
    // Scheme and characters are fine here; only the length, 9015 characters, makes it
    // unacceptable.
    EXPECT_FALSE(DesktopHost::IsOpenableLink("https://x.test/" + std::string(9000, 'a')));
}

TEST_F(DesktopHostTest, OpensLinksWithTheSystemOpenerAndStillReportsThem)
{
    auto host = MakeHost(false);
    host->OpenURL("https://pay.example.test/?q=1;x=$(id)");
    host->OpenWebView("https://pay.example.test/page");
    host->OpenURL("file:///etc/passwd");
    // Three calls but two launches: the file link is not opened, yet the listener still hears of
    // it, as the list of calls below shows.
    ASSERT_EQ(launched.size(), 2u);
    // The link is one element of the argument list, with ; and $(id) unchanged, so no shell has
    // split or expanded it.
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", "https://pay.example.test/?q=1;x=$(id)"}));
    EXPECT_EQ(launched[1], (std::vector<std::string>{"xdg-open", "https://pay.example.test/page"}));
    EXPECT_EQ(calls, (std::vector<std::string>{"openURL", "openWebView", "openURL"}));
}

TEST_F(DesktopHostTest, ToastsReachTheOverlayAndTheListener)
{
    auto host = MakeHost(false);
    std::vector<std::string> heard;
    host->SetToastListener([&](std::string_view text) { heard.emplace_back(text); });
    host->ShowToast("Insufficient balance", Engine::ToastDuration::Short);
    EXPECT_EQ(toasts, (std::vector<std::string>{"Insufficient balance"}));
    EXPECT_EQ(heard, toasts);
}

TEST_F(DesktopHostTest, WithoutAFileDialogThePromptAnswersInTheNextFrame)
{
    auto host = MakeHost(false);
    std::vector<std::optional<std::string>> answers;
    host->PickImage("Select Image", "image/*", [&](std::optional<std::string> path) { answers.push_back(path); });
    ASSERT_EQ(asked, (std::vector<std::string>{"Select Image"}));
    EXPECT_TRUE(host->Picking());
    // A second pick while one is open is cancelled.
    host->PickImage("again", "image/*", [&](std::optional<std::string> path) { answers.push_back(path); });
    // An answer as a person might type or paste it, with blanks, quotes and a line end. All of
    // these have to go before "~" can be replaced, so that the result starts with "/".
    pendingAnswer(std::string("  '~/pictures/me.png'\n"));
    EXPECT_TRUE(answers.empty()); // never inside the call
    runtime.RunFrames(1);
    // The cancelled second request was settled during its own call, before the prompt answered the
    // first, so its answer comes first.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0], std::nullopt); // the second request
    ASSERT_TRUE(answers[1]);
    EXPECT_NE(answers[1]->find("/pictures/me.png"), std::string::npos);
    EXPECT_EQ(answers[1]->front(), '/'); // "~" is the home folder
    EXPECT_FALSE(host->Picking());
}

TEST_F(DesktopHostTest, ScriptedPicksTakeTheControlChannelsAnswer)
{
    auto host = MakeHost(true);
    // Has to be set before PickImage, which takes the waiting answer instead of asking.
    host->SetNextPick("/tmp/picked.png");
    std::optional<std::string> answer;
    host->PickImage("Select Image", "image/*", [&](std::optional<std::string> path) { answer = path; });
    runtime.RunFrames(1);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(answer, "/tmp/picked.png");
}
