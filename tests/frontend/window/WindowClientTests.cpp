// The window front end on a private X server: the client starts, draws its
// scene, takes mouse clicks, typing, window events and toasts, and the
// program itself opens its window under the control channel.

#include "frontend/window/WindowClient.h"

#include <fstream>
#include <memory>

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "WindowTestSupport.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/ui/Button.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/InputField.h"
#include "engine/image/Image.h"
#include "engine/image/ScreenCapture.h"
#include "frontend/headless/ClientSession.h"
#include "frontend/window/DesktopHost.h"
#include "frontend/window/PathPrompt.h"
#include "frontend/window/ToastOverlay.h"

using namespace Frontend;
using WindowTest::PixelAt;
using WindowTest::Rgba;
using WindowTest::ShareOf;

namespace {

// Records the application events and back keys the scene receives.
class Probe : public Engine::Component {
public:
    // Whole lists rather than the latest state, so that a repeated or misordered event shows up.
    std::vector<bool> pauses;
    std::vector<bool> focuses;
    int backKeys = 0;
    bool quit = false;

    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
    void OnApplicationFocus(bool focused) override { focuses.push_back(focused); }
    void OnApplicationQuit() override { quit = true; }
    // Counts frames in which the key reads as newly pressed; one press seen in two frames would
    // give 2.
    void Update() override { backKeys += Engine::Input::GetKeyDown(Engine::Key::Back) ? 1 : 0; }
};

// Matches one exact colour, so it has to change together with the colour of the bars, or the
// launch test would find no bars whatever the window shows.
bool IsBar(Rgba p) { return p.r == 18 && p.g == 12 && p.b == 24; }
bool IsDark(Rgba p) { return p.r < 90 && p.g < 90 && p.b < 90; }

// Drives a real client from outside: the helpers put SDL events into the queue, Steps() lets the
// client handle them, and the tests then look at the scene or the drawn frame. The X display is
// shared by the suite, while each test has its own client, clock and data directory.
class WindowClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { display = std::make_unique<WindowTest::XvfbDisplay>(); }
    static void TearDownTestSuite() { display.reset(); }

    void SetUp() override
    {
        // An empty name means that no X server is running. Skipping here also skips the test's
        // body, so no test uses the client that was not made; TearDown() still runs and resets an
        // empty pointer.
        if (display->name().empty())
            GTEST_SKIP() << "Xvfb is not available";
        // The variables must be set before Create(), because SDL reads them when its video and
        // audio start.
        setenv("DISPLAY", display->name().c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1); // sound falls back to silence
        setenv("SDL_VIDEODRIVER", "x11", 1);
        ClientOptions options;
        options.dataDir = temp.path();
        options.headless = false;
        WindowSettings settings;
        // Half of the 1080 x 1920 reference screen, so there are no bars and window pixel (x, y)
        // is reference point (2x, 1920 - 2y). The pixel positions in the tests depend on this
        // size.
        settings.width = 540;
        settings.height = 960;
        settings.renderDriver = "software";
        settings.assetDir = std::string(ZOREL_SOURCE_DIR) + "/assets";
        std::string error;
        client = WindowClient::Create(options, clock, settings, &error);
        ASSERT_TRUE(client) << error;
    }

    void TearDown() override { client.reset(); }

    // Time is simulated: each frame moves the clock by 1/60 s before the client runs, so 60 frames
    // are one second however long they really take.
    void Steps(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            clock->Advance(1.0 / 60.0);
            client->Step();
        }
    }

    // SDL copies the event into its queue, so a local one is enough. It has no effect until
    // Steps() makes the client read the queue. The result is 1 only if the event was queued, not
    // filtered out or refused.
    void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    // Takes window pixels counted from the top left. Only the press is sent, with no release, and
    // the button test expects its click from that alone.
    void Click(int x, int y)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.windowID = SDL_GetWindowID(client->window());
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = SDL_PRESSED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
        Push(event);
    }

    // Fills in the key code but no scan code, so the client has to tell keys apart by their code.
    // No key release follows.
    void Key(SDL_Keycode key)
    {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.windowID = SDL_GetWindowID(client->window());
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = key;
        Push(event);
    }

    void Text(const char* text)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = SDL_GetWindowID(client->window());
        // The event holds a small fixed buffer. Longer text would be cut to fit and still end in a
        // zero, so the strings passed in have to be short.
        SDL_strlcpy(event.text.text, text, sizeof event.text.text);
        Push(event);
    }

    // Reports a change without making it: after a MINIMIZED event the real window is still as it
    // was. This tests the client's answer to the event, not the window manager.
    void WindowEvent(Uint8 what)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(client->window());
        event.window.event = what;
        Push(event);
    }

    Probe* AddProbe() { return Engine::GameObject::Create("probe")->AddComponent<Probe>(); }

    static std::unique_ptr<WindowTest::XvfbDisplay> display;
    // Members are destroyed in reverse order, so the directory and the clock, declared first,
    // outlive a client that uses them.
    WindowTest::TempDir temp;
    std::shared_ptr<Engine::ManualClock> clock = std::make_shared<Engine::ManualClock>();
    std::unique_ptr<WindowClient> client;
};

// The class only declares the static member; this line gives it its storage.
std::unique_ptr<WindowTest::XvfbDisplay> WindowClientTest::display;

} // namespace

TEST_F(WindowClientTest, StartsOnTheLaunchScreenAndWritesAScreenshot)
{
    Steps(3);
    EXPECT_EQ(Engine::SceneManager::GetActiveScene().name, "Launch");
    Engine::Image frame = client->ReadFrame();
    ASSERT_EQ(frame.width, 540);
    ASSERT_EQ(frame.height, 960);
    // The launch backdrop covers the whole portrait screen.
    EXPECT_EQ(ShareOf(frame, 0, 0, 540, 960, IsBar), 0.0);

    auto png = Engine::EncodePng(frame);
    const std::string path = temp.path() + "/launch.png";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Decodes the bytes in memory, so a matching size and centre pixel show that encoding and
    // decoding agree.
    auto decoded = Engine::DecodeImage(png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 540);
    EXPECT_EQ(PixelAt(*decoded, 270, 480).r, PixelAt(frame, 270, 480).r);

    // The sharing code's screenshot is this frame too.
    Engine::Image shared = Engine::ScreenCapture::ReadScreenPixels(1080, 1920);
    // The call names 1080 x 1920, but the picture keeps the window's own width of 540 and is not
    // scaled up.
    ASSERT_EQ(shared.width, 540);
    EXPECT_EQ(PixelAt(shared, 270, 480).g, PixelAt(frame, 270, 480).g);
    // Destroyed here rather than in TearDown() to show that the client takes its screen reader
    // away with it; a reader left behind would refer to a client that is gone. The later reset
    // finds an empty pointer.
    client.reset();
    EXPECT_FALSE(Engine::ScreenCapture::HasReader());
}

TEST_F(WindowClientTest, ThePathPromptAnswersAGalleryPick)
{
    Steps(1);
    // Collects each answer, so a callback that ran twice would be noticed. An empty optional
    // stands for a cancelled pick.
    std::vector<std::optional<std::string>> answers;
    client->host().PickImage("Select Image", "image/*",
                             [&](std::optional<std::string> path) { answers.push_back(path); });
    if (!client->prompt().IsOpen())
        GTEST_SKIP() << "a file dialog program is installed; the prompt is not used";
    Text("/tmp/me.png");
    // Removes the final "g", which is then typed again. If the key were ignored, the answer would
    // end in "pngg".
    Key(SDLK_BACKSPACE);
    Text("g");
    Key(SDLK_RETURN);
    Steps(2);
    EXPECT_FALSE(client->prompt().IsOpen());
    EXPECT_EQ(answers, (std::vector<std::optional<std::string>>{std::string("/tmp/me.png")}));

    client->host().PickImage("Select Image", "image/*",
                             [&](std::optional<std::string> path) { answers.push_back(path); });
    Key(SDLK_ESCAPE); // cancels the prompt, not a back key for the game
    Steps(2);
    // Has to stop the test on failure, because the next line reads the second answer.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1], std::nullopt);
}

TEST_F(WindowClientTest, AMouseClickPressesTheButtonUnderItOnly)
{
    Steps(1);
    auto* object = Engine::GameObject::Create("RefreshCoins");
    // The position is the rectangle's centre in reference units, counted from the bottom left,
    // which puts the button in the middle of the window.
    object->transform().localPosition = {540, 960, 0};
    object->transform().size = {300, 120};
    object->AddComponent<Engine::UI::Image>()->color = {0, 0, 1, 1};
    int clicks = 0;
    object->AddComponent<Engine::UI::Button>()->onClick.Add([&] { ++clicks; });

    Click(40, 40); // on the backdrop, far from the button
    Steps(2);
    EXPECT_EQ(clicks, 0);
    Click(270, 480); // the button's centre: reference (540, 960)
    Steps(2);
    EXPECT_EQ(clicks, 1);
    // The button is drawn where its rectangle is: 75 x 30 pixels each side.
    Engine::Image frame = client->ReadFrame();
    // The button covers 195..345 x 450..510. The sampled area stays 5 pixels inside it, so soft
    // edges do not count.
    EXPECT_GT(ShareOf(frame, 200, 455, 340, 505, [](Rgba p) { return p.b > 200 && p.r < 40; }), 0.99);
}

TEST_F(WindowClientTest, TypingEditsTheClickedInputField)
{
    Steps(1);
    auto* object = Engine::GameObject::Create("LoginScript.EmailId");
    object->transform().localPosition = {540, 1200, 0};
    object->transform().size = {700, 120};
    auto* field = object->AddComponent<Engine::UI::InputField>();
    std::vector<std::string> ended;
    field->onEndEdit.Add([&](std::string text) { ended.push_back(text); });

    Click(270, 360); // reference (540, 1200)
    Steps(1);
    // One frame after the click is enough for focus. Without it the text below would go nowhere,
    // so the test stops here.
    ASSERT_EQ(client->FocusedField(), field);
    Text("ab");
    Text("\xC3\xA7"); // one code point of two bytes
    Steps(1);
    EXPECT_EQ(field->text(), "ab\xC3\xA7");
    // Takes away both bytes of the last character; removing a single byte would leave "ab"
    // followed by half a character.
    Key(SDLK_BACKSPACE);
    Steps(1);
    EXPECT_EQ(field->text(), "ab");
    Key(SDLK_RETURN);
    Steps(1);
    // Return ends the edit exactly once, hands over the final text and releases the focus.
    EXPECT_EQ(ended, (std::vector<std::string>{"ab"}));
    EXPECT_EQ(client->FocusedField(), nullptr);
    // Typing with no field focused changes nothing.
    Text("zz");
    Steps(1);
    EXPECT_EQ(field->text(), "ab");
}

TEST_F(WindowClientTest, WindowEventsBecomeApplicationEvents)
{
    Steps(1);
    Probe* probe = AddProbe();
    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    WindowEvent(SDL_WINDOWEVENT_HIDDEN); // the same state: no second pause
    Steps(1);
    WindowEvent(SDL_WINDOWEVENT_RESTORED);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    // With no prompt open, Escape reaches the scene as the back key.
    Key(SDLK_ESCAPE);
    Steps(2);
    EXPECT_EQ(probe->pauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(probe->focuses, (std::vector<bool>{false, true}));
    EXPECT_EQ(probe->backKeys, 1);

    WindowEvent(SDL_WINDOWEVENT_CLOSE);
    Steps(1);
    // The probe is read after the close event, so the scene's objects must still exist when the
    // client reports that it has finished.
    EXPECT_TRUE(probe->quit);
    EXPECT_TRUE(client->Finished());
}

TEST_F(WindowClientTest, TheLetterboxFollowsEveryResizeAndFullScreenToggle)
{
    SDL_Rect screen{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0) << SDL_GetError();
    // Runs a few frames so that the change can reach the client, then compares the size the X
    // server reports with the renderer's output and with a letterbox computed afresh. A client
    // that kept an old size fails one of these. It returns a value, so it uses EXPECT throughout:
    // ASSERT works only in functions that return nothing.
    auto expectFitted = [&](const std::string& step) -> SDL_Point {
        Steps(6);
        const SDL_Point real = WindowTest::RealWindowSize(client->window());
        EXPECT_GT(real.x, 0) << step << ": the window is not on X11";
        int w = 0;
        int h = 0;
        SDL_GetRendererOutputSize(SDL_GetRenderer(client->window()), &w, &h);
        EXPECT_EQ(w, real.x) << step;
        EXPECT_EQ(h, real.y) << step;
        const Letterbox fitted(1080.0f, 1920.0f, static_cast<float>(real.x), static_cast<float>(real.y));
        EXPECT_EQ(client->CurrentLetterbox().content(), fitted.content()) << step;
        // All of the window, top bar included, is on the display.
        int x = 0;
        int y = 0;
        SDL_GetWindowPosition(client->window(), &x, &y);
        EXPECT_GE(x, screen.x) << step;
        EXPECT_GE(y, screen.y) << step;
        EXPECT_LE(x + real.x, screen.x + screen.w) << step;
        EXPECT_LE(y + real.y, screen.y + screen.h) << step;
        return real;
    };
    // The checks use the size the window really got, not the one asked for, so a request larger
    // than the display has to be cut down to fit. The last size is the one that leaving full
    // screen must restore below.
    for (SDL_Point size : {SDL_Point{800, 600}, SDL_Point{1920, 1080}, SDL_Point{3000, 3000}, SDL_Point{540, 960}}) {
        SDL_SetWindowSize(client->window(), size.x, size.y);
        expectFitted("resized to " + std::to_string(size.x) + " x " + std::to_string(size.y));
    }
    // The second round shows that leaving full screen restored everything needed to enter it
    // again.
    for (int round = 0; round < 2; ++round) {
        Key(SDLK_F11);
        const SDL_Point full = expectFitted("full screen");
        EXPECT_EQ(full.x, screen.w);
        EXPECT_EQ(full.y, screen.h);
        Key(SDLK_F11);
        const SDL_Point back = expectFitted("back from full screen");
        EXPECT_EQ(back.x, 540);
        EXPECT_EQ(back.y, 960);
    }
}

TEST_F(WindowClientTest, ToastsShowOverTheSceneForAShortWhile)
{
    Steps(2);
    auto before = client->ReadFrame();
    // The pill sits near the bottom: reference y 240..350 is pixels 785..840.
    const double darkBefore = ShareOf(before, 200, 790, 340, 835, IsDark);
    client->host().ShowToast("Bet not placed", Engine::ToastDuration::Short);
    // 20 frames are a third of a second.
    Steps(20); // past the fade-in
    EXPECT_EQ(client->toasts().Current(clock->Now()), "Bet not placed");
    auto during = client->ReadFrame();
    // Measured against the earlier frame, because the scene may be dark there already: at least 30
    // percent more of the area must have turned dark.
    EXPECT_GT(ShareOf(during, 200, 790, 340, 835, IsDark), darkBefore + 0.3);
    // The cast drops less than one frame, and the 20 frames already run carry the clock safely
    // past the end of the display time.
    Steps(static_cast<int>(ToastOverlay::ShowSeconds * 60));
    EXPECT_EQ(client->toasts().Current(clock->Now()), std::nullopt);
}

TEST(WindowProgram, OpensItsWindowUnderTheControlChannelAndQuits)
{
    WindowTest::XvfbDisplay display;
    if (display.name().empty())
        GTEST_SKIP() << "Xvfb is not available";
    WindowTest::TempDir temp;
    // Runs the built program as a process of its own. The display and drivers are passed in its
    // environment, so this test does not depend on the variables the fixture sets.
    TestSupport::ChildProcess program(
        {ZOREL_BINARY, "client", "--control", "--data-dir", temp.path()},
        {"DISPLAY=" + display.name(), "SDL_AUDIODRIVER=dummy", "SDL_RENDER_DRIVER=software"});
    ASSERT_TRUE(program.Started());
    // The launch screen's first frame comes before the window: its request
    // is on its way while the window is made.
    EXPECT_TRUE(program.WaitForLine(R"("scene":{"index":0,"name":"Launch"})", 30.0));
    // The 30 seconds are an upper limit for slow machines, not a fixed wait.
    auto open = program.WaitForLine("Window open", 30.0);
    ASSERT_TRUE(open) << "no window line";
    program.WriteLine(R"({"do":"quit"})");
    // The program must end by itself with status 0 within 20 seconds of the command.
    EXPECT_EQ(program.Wait(20.0), 0);
}
