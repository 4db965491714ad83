// The window front end playing against the reference backend (in this
// process, on free loopback ports) on a private X server: the table, the
// wheel and the balance are drawn where the layout puts them, mouse clicks
// select a chip and book it on a spot while betting is open, and minimising
// and restoring the window restart the game through the launch screen.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "WindowTestSupport.h"
#include "backend/Backend.h"
#include "engine/core/BoxCollider2D.h"
#include "engine/core/Camera.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/ui/RichText.h"
#include "engine/core/ui/Text.h"
#include "engine/image/Image.h"
#include "engine/image/ScreenCapture.h"
#include "frontend/headless/ClientSession.h"
#include "frontend/window/SceneCollector.h"
#include "frontend/window/WindowClient.h"
#include "game/Zorel_Timer.h"
#include "game/Zorel_UiHandler.h"

using namespace Frontend;
using WindowTest::Rgba;
using WindowTest::ShareOf;

namespace {

class WindowGameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { display = std::make_unique<WindowTest::XvfbDisplay>(); }
    static void TearDownTestSuite() { display.reset(); }

    void SetUp() override
    {
        if (display->name().empty())
            GTEST_SKIP() << "Xvfb is not available";
        setenv("DISPLAY", display->name().c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);

        Backend::BackendOptions backendOptions;
        backendOptions.gamePort = backendOptions.balancePort = backendOptions.accountPort = backendOptions.webPort = 0;
        backendOptions.dataDir = data.path() + "/backend";
        backendOptions.demoPlayer = "w1";
        backendOptions.seed = 7;
        auto started = Backend::Backend::Start(backendOptions);
        ASSERT_TRUE(started) << started.Error();
        server = std::move(started.Value());
        const auto ports = server->Ports();

        ClientOptions options;
        options.dataDir = data.path() + "/client";
        options.headless = false;
        options.extras = std::map<std::string, std::string>{
            {"userId", "w1"},
            {"url", "http://127.0.0.1:" + std::to_string(ports.balance)},
            {"GameId", "4"},
            {"socketUrl", "ws://127.0.0.1:" + std::to_string(ports.game) + "/socket.io/?EIO=3&transport=websocket"}};
        options.hosts.accountHost = "127.0.0.1:" + std::to_string(ports.account);
        options.hosts.balanceHost = "127.0.0.1:" + std::to_string(ports.balance);
        options.hosts.webHost = "127.0.0.1:" + std::to_string(ports.web);
        options.hosts.sellerHost = options.hosts.webHost;
        options.hosts.caFile = server->CaFile();
        WindowSettings settings;
        settings.width = 540;
        settings.height = 960;
        settings.renderDriver = "software";
        settings.assetDir = std::string(ZOREL_SOURCE_DIR) + "/assets";
        std::string error;
        client = WindowClient::Create(options, std::make_shared<Engine::RealClock>(), settings, &error);
        ASSERT_TRUE(client) << error;
        client->session().runtime().sceneLoaded.Add(
            [this](const Engine::Scene& scene) { loads.push_back(scene.name); });
    }

    void TearDown() override
    {
        client.reset();
        if (server)
            server->Stop();
    }

    // Steps the client until `condition` holds, for at most `seconds`.
    bool StepUntil(const std::function<bool()>& condition, double seconds = 20.0)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            client->Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // The game screen is up and playing: the first socket open has joined
    // the running round from the first screen (the join snapshot came), and
    // the balance has arrived.
    bool TableReady()
    {
        auto* balance = Engine::GameObject::Find("balanceTxt");
        auto* text = balance ? balance->GetComponent<Engine::UI::Text>() : nullptr;
        auto* table = Zorel::UI::Zorel_UiHandler::Instance.Get();
        return std::count(loads.begin(), loads.end(), "Zorel") >= 1 &&
               Engine::SceneManager::GetActiveScene().name == "Zorel" && text && text->text == "10000" && table &&
               table->NewServerRound > 0;
    }

    // Where an object's rectangle is in the window, in pixels.
    Quad PlaceOf(const char* name)
    {
        auto* object = Engine::GameObject::Find(name);
        EXPECT_TRUE(object) << name;
        if (!object)
            return {};
        return SceneCollector::Place(object->transform(), *Engine::Camera::main(), client->CurrentLetterbox());
    }

    void ClickOn(const char* name)
    {
        const Quad quad = PlaceOf(name);
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.windowID = SDL_GetWindowID(client->window());
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = SDL_PRESSED;
        event.button.x = static_cast<int>(std::lround(quad.centerX));
        event.button.y = static_cast<int>(std::lround(quad.centerY));
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    void PressKey(SDL_Keycode key, Uint16 mod = KMOD_NONE)
    {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.windowID = SDL_GetWindowID(client->window());
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = key;
        event.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    static bool Shown(const char* name)
    {
        auto* object = Engine::GameObject::Find(name);
        return object != nullptr && object->activeInHierarchy();
    }
    static std::string BalanceShown()
    {
        auto* balance = Engine::GameObject::Find("balanceTxt");
        auto* label = balance != nullptr ? balance->GetComponent<Engine::UI::Text>() : nullptr;
        return label != nullptr ? label->text : std::string();
    }
    void WindowEvent(Uint8 what)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(client->window());
        event.window.event = what;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    static std::unique_ptr<WindowTest::XvfbDisplay> display;
    WindowTest::TempDir data;
    std::unique_ptr<Backend::Backend> server;
    std::unique_ptr<WindowClient> client;
    std::vector<std::string> loads;
};

std::unique_ptr<WindowTest::XvfbDisplay> WindowGameTest::display;

// The share of pixels in a quad's inner half that `test` accepts.
template <class Test>
double InnerShare(const Engine::Image& frame, const Quad& quad, Test test)
{
    const int x0 = static_cast<int>(quad.centerX - quad.width * 0.25f);
    const int y0 = static_cast<int>(quad.centerY - quad.height * 0.25f);
    return ShareOf(frame, x0, y0, x0 + static_cast<int>(quad.width * 0.5f), y0 + static_cast<int>(quad.height * 0.5f),
                   test);
}

} // namespace

TEST_F(WindowGameTest, DrawsTheTableWheelAndBalanceWhereTheLayoutPutsThem)
{
    ASSERT_TRUE(StepUntil([&] { return TableReady(); }, 30.0));
    client->Step();
    // The frame as the share button's screenshot takes it, written as PNG.
    Engine::Image frame = Engine::ScreenCapture::ReadScreenPixels(1080, 1920);
    ASSERT_EQ(frame.width, 540);
    const auto png = Engine::EncodePng(frame);
    std::ofstream(data.path() + "/table.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    EXPECT_GT(std::filesystem::file_size(data.path() + "/table.png"), 10000u);
    // The felt of the table is green; the wheel's body red and gold; the
    // balance is white text on its dark well.
    auto green = [](Rgba p) { return p.g > p.r + 30 && p.g > p.b + 30; };
    auto warm = [](Rgba p) { return p.r > p.b + 60; };
    auto light = [](Rgba p) { return p.r > 200 && p.g > 150; };
    EXPECT_GT(InnerShare(frame, PlaceOf("table"), green), 0.05);
    EXPECT_GT(InnerShare(frame, PlaceOf("WheelToRotate"), warm), 0.3);
    EXPECT_GT(ShareOf(frame, static_cast<int>(PlaceOf("balanceTxt").centerX - 30),
                      static_cast<int>(PlaceOf("balanceTxt").centerY - 12),
                      static_cast<int>(PlaceOf("balanceTxt").centerX + 30),
                      static_cast<int>(PlaceOf("balanceTxt").centerY + 12), light),
              0.05);
}

TEST_F(WindowGameTest, ClicksSelectAChipAndBookItOnASpotWhileBettingIsOpen)
{
    ASSERT_TRUE(StepUntil([&] { return TableReady(); }, 30.0));
    ClickOn("BetValueSelect/100");
    ASSERT_TRUE(StepUntil(
        [] {
            auto* table = Zorel::UI::Zorel_UiHandler::Instance.Get();
            return table && table->currentChip == Shared::Chip::Chip100;
        },
        5.0));
    auto* ring = Engine::GameObject::Find("chip_select/2");
    EXPECT_TRUE(ring && ring->activeInHierarchy());

    // Betting is open while the spots take presses; a few seconds must be
    // left, so the click does not meet the close of betting.
    auto spotOpen = [] {
        auto* spot = Engine::GameObject::Find("carrot");
        auto* area = spot ? spot->GetComponent<Engine::BoxCollider2D>() : nullptr;
        auto* timer = Zorel::Gameplay::Zorel_Timer::Instance.Get();
        const auto* text = timer && timer->countdownTxt ? &timer->countdownTxt->text : nullptr;
        int left = 0;
        if (text)
            std::from_chars(text->data(), text->data() + text->size(), left);
        return area && area->enabled() && left >= 4;
    };
    ASSERT_TRUE(StepUntil(spotOpen, 60.0));
    // The first screen joined the round itself: it was never rebuilt.
    EXPECT_EQ(std::count(loads.begin(), loads.end(), "Zorel"), 1);
    ClickOn("carrot");
    ASSERT_TRUE(StepUntil(
        [] {
            auto* balance = Engine::GameObject::Find("balanceTxt");
            auto* label = balance != nullptr ? balance->GetComponent<Engine::UI::Text>() : nullptr;
            return label != nullptr && label->text == "9900";
        },
        5.0));
}

TEST_F(WindowGameTest, MinimiseAndRestoreRestartThroughTheLaunchScreen)
{
    ASSERT_TRUE(StepUntil([&] { return TableReady(); }, 30.0));
    loads.clear();
    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    for (int i = 0; i < 5; ++i)
        client->Step();
    WindowEvent(SDL_WINDOWEVENT_RESTORED);
    ASSERT_TRUE(StepUntil([&] { return !loads.empty() && loads.back() == "Zorel"; }, 30.0));
    ASSERT_GE(loads.size(), 2u);
    EXPECT_EQ(loads.front(), "Launch");
}

// Each game key presses its object as a click would: the chip, the item,
// the undo; a panel's veil takes the key meant for the table below it, and
// Escape closes the panel.
TEST_F(WindowGameTest, KeysPressTheirObjectsAsClicksDo)
{
    ASSERT_TRUE(StepUntil([&] { return TableReady(); }, 30.0));
    PressKey(SDLK_4);
    ASSERT_TRUE(StepUntil(
        [] {
            auto* table = Zorel::UI::Zorel_UiHandler::Instance.Get();
            return table && table->currentChip == Shared::Chip::Chip1000;
        },
        5.0));
    auto spotOpen = [] {
        auto* spot = Engine::GameObject::Find("carrot");
        auto* area = spot ? spot->GetComponent<Engine::BoxCollider2D>() : nullptr;
        auto* timer = Zorel::Gameplay::Zorel_Timer::Instance.Get();
        const auto* text = timer && timer->countdownTxt ? &timer->countdownTxt->text : nullptr;
        int left = 0;
        if (text)
            std::from_chars(text->data(), text->data() + text->size(), left);
        return area && area->enabled() && left >= 6;
    };
    ASSERT_TRUE(StepUntil(spotOpen, 60.0));
    PressKey(SDLK_6);
    ASSERT_TRUE(StepUntil([] { return BalanceShown() == "9000"; }, 5.0));
    PressKey(SDLK_BACKSPACE);
    ASSERT_TRUE(StepUntil([] { return BalanceShown() == "10000"; }, 5.0));

    PressKey(SDLK_SLASH, KMOD_LSHIFT);
    ASSERT_TRUE(StepUntil([] { return Shown("HelpPanel"); }, 5.0));
    PressKey(SDLK_6);
    for (int i = 0; i < 5; ++i)
        client->Step();
    EXPECT_EQ(BalanceShown(), "10000") << "the veil took the key";
    PressKey(SDLK_ESCAPE);
    ASSERT_TRUE(StepUntil([] { return !Shown("HelpPanel"); }, 5.0));
    EXPECT_FALSE(Shown("exitPopup"));
    PressKey(SDLK_s);
    EXPECT_TRUE(StepUntil([] { return Shown("StatisticsPanel"); }, 5.0));
}
