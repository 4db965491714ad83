// The game screen's main-thread costs, without drawing, at 60 frames per
// second of the manual clock:
//   BettingFrame        one frame while a betting countdown runs (a new
//                       round starts every 31 s of frames);
//   ResultFrame         one frame while result sequences run (a result
//                       every 6 s: panel, blinking ring, needle, history);
//   ResultToPanel       from handing a result event to the screen until the
//                       result panel shows: the handler's cost, and the
//                       frames it takes (counter "frames").
// Also the heap allocations per frame. Measured, never asserted.

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/json.hpp>

#include "engine/base/Log.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/host/HostBridge.h"
#include "engine/host/RecordingHost.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/Zorel_RoundWinningHandler.h"
#include "game/Zorel_ServerResponse.h"
#include "game/Zorel_Timer.h"
#include "net/socket/SocketIOComponent.h"
#include "scenes/GameScene.h"

namespace {

std::atomic<long long> allocations{0};

} // namespace

// Counting replacements of the global allocation functions.
void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr double kFps = 60.0;

// The game screen on the manual clock with a socket that never connects,
// so that nothing but the screen's own work runs in a frame.
class Screen {
public:
    Screen()
    {
        // The screen's log lines would dominate the figures.
        previousSinks = Engine::Log::SetSink(nullptr);
        Engine::PlayerPrefs::UseMemory();
        Engine::PlayerPrefs::SetString("userId", "me");
        Engine::PlayerPrefs::SetString("GameId", "4");
        Engine::PlayerPrefs::SetString("currentBalance", "100000");
        previousHost = Engine::HostBridge::SetCurrent(host);
        runtime = std::make_unique<Engine::Runtime>(clock);
        Engine::GameObject::Create("SocketIOComponents")
            ->AddComponent<SocketIO::SocketIOComponent>([](SocketIO::SocketIOComponent& s) { s.autoConnect = false; });
        Scenes::BuildGameScene(1);
        runtime->RunFrames(3, kFps);
    }
    ~Screen()
    {
        runtime.reset();
        Engine::HostBridge::SetCurrent(previousHost);
        Engine::Log::SetSinks(std::move(previousSinks));
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    void Frame() { runtime->RunFrames(1, kFps); }
    static void StartRound() { Zorel::ServerStuff::Zorel_ServerResponse::StartRound(); }
    // The result of the next round (the screen shows a repeated result once).
    static void Result()
    {
        static int round = 9;
        const SocketIO::SocketIOEvent event("OnWinNo",
                                            boost::json::value{{"RoundCount", ++round},
                                                               {"winNo", 5},
                                                               {"previousWin_single", {1, 2, 3, 4, 5, 6, 7, 8, 9, 5}},
                                                               {"userIds",
                                                                {{{"userId", "me"},
                                                                  {"bat", 100},
                                                                  {"win", 250},
                                                                  {"balance", "100150"},
                                                                  {"user", {{"name", "Me"}, {"profile_pic", ""}}}}}}});
        Zorel::ServerStuff::Zorel_ServerResponse::Instance->OnWinNo(event);
    }
    static bool PanelShown()
    {
        auto* result = Zorel::Gameplay::Zorel_RoundWinningHandler::Instance.Get();
        return result != nullptr && result->Win_Panel != nullptr && result->Win_Panel->activeSelf();
    }

private:
    std::shared_ptr<Engine::ManualClock> clock = std::make_shared<Engine::ManualClock>();
    std::shared_ptr<Engine::RecordingHost> host = std::make_shared<Engine::RecordingHost>();
    std::shared_ptr<Engine::HostBridge> previousHost;
    std::unique_ptr<Engine::Runtime> runtime;
    std::vector<Engine::LogSink> previousSinks;
};

void ReportAllocations(benchmark::State& state, long long before)
{
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
}

void BettingFrame(benchmark::State& state)
{
    Screen screen;
    long long frame = 0;
    const long long before = allocations.load();
    for (auto _ : state) {
        if (frame++ % static_cast<long long>(31 * kFps) == 0)
            Screen::StartRound();
        screen.Frame();
    }
    ReportAllocations(state, before);
}

void ResultFrame(benchmark::State& state)
{
    Screen screen;
    Screen::StartRound();
    long long frame = 0;
    const long long before = allocations.load();
    for (auto _ : state) {
        if (frame++ % static_cast<long long>(6 * kFps) == 0)
            Screen::Result();
        screen.Frame();
    }
    ReportAllocations(state, before);
}

void ResultToPanel(benchmark::State& state)
{
    Screen screen;
    Screen::StartRound();
    long long frames = 0;
    for (auto _ : state) {
        Screen::Result();
        // Bounded: a panel that never shows is reported, not waited for.
        for (int waited = 0; !Screen::PanelShown(); ++waited) {
            if (waited > 60 * static_cast<int>(kFps))
                return state.SkipWithError("the result panel did not show within a minute of frames");
            screen.Frame();
            ++frames;
        }
        // Let the sequence end (the panel shows for about 9.3 s) before the
        // next result, off the clock.
        state.PauseTiming();
        for (int i = 0; i < static_cast<int>(12 * kFps); ++i)
            screen.Frame();
        state.ResumeTiming();
    }
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
}

BENCHMARK(BettingFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(ResultFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(ResultToPanel)->Unit(benchmark::kMicrosecond)->Iterations(50);

} // namespace

BENCHMARK_MAIN();
