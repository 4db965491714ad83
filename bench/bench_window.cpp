// What the window front end costs:
//   * the whole program (`zorel client` against the reference backend, on a
//     private Xvfb screen when there is no display), as it draws by its own
//     choice of renderer, beside the same program drawing with OpenGL (Mesa
//     draws it with llvmpipe where there is no graphics device) and the
//     headless front end, in the same run: its share of one core idle on
//     the table during betting, during the result sequence (time-up to the
//     next round: the needle, the result panel, its ring), idle on the
//     lobby's home; its resident memory; from exec to the joined round
//     (the join snapshot handled), median of three starts;
//   * in process, what one frame of the game screen costs with and without
//     drawing it whole (SDL's software renderer into a picture in memory),
//     and a steady frame.
// Figures are printed, never asserted; the summary pairs each with OpenGL's.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "BenchProcess.h"
#include "BenchSummary.h"
#include "backend/Backend.h"
#include "engine/base/Log.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/PlayerPrefs.h"
#include "frontend/window/ExternalProgram.h"
#include "frontend/window/GlyphCache.h"
#include "frontend/window/ItemRenderer.h"
#include "frontend/window/SceneCollector.h"
#include "frontend/window/TextureCache.h"
#include "frontend/window/WindowClient.h"
#include "game/Zorel_RoundWinningHandler.h"
#include "scenes/GameScene.h"
#include "scenes/Scenes.h"

namespace {

namespace fs = std::filesystem;
using Frontend::ExternalProgram;

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "bench-window-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            dir = pattern;
    }
    ~TempDir()
    {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return dir; }

private:
    fs::path dir;
};

// The game screen built on a manual clock, drawn by the software renderer
// into a picture in memory of the given size. The scenes are not
// registered, so the game's restarts through the launch screen (there is
// no server here) find no scene to load and the table stays up.
class SceneBench {
public:
    SceneBench(int width, int height) : box(1080, 1920, static_cast<float>(width), static_cast<float>(height))
    {
        Engine::Log::SetSink(nullptr); // the game logs its missing server every frame
        Engine::PlayerPrefs::Open(temp.path() / Engine::PlayerPrefs::FileName);
        TTF_Init();
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (!renderer)
            return;
        textures = std::make_unique<Frontend::TextureCache>(renderer, Frontend::FindAssetDir());
        glyphs = std::make_unique<Frontend::GlyphCache>(renderer, Frontend::FindFontDir());
        drawer = std::make_unique<Frontend::ItemRenderer>(renderer, *textures, *glyphs);
        Scenes::BuildGameScene(Scenes::GameIndex);
        runtime.RunFrames(2);
    }
    ~SceneBench()
    {
        drawer.reset();
        glyphs.reset();
        textures.reset();
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (surface)
            SDL_FreeSurface(surface);
        TTF_Quit();
        Engine::PlayerPrefs::Close();
        Engine::Log::SetSink(Engine::Log::Stderr());
    }
    SceneBench(const SceneBench&) = delete;
    SceneBench& operator=(const SceneBench&) = delete;

    bool Ready() const { return drawer != nullptr; }

    // A round result as the server sends it: the needle turns, the result
    // panel, its ring, the win label and the winner slots follow for about
    // nine seconds.
    void StartResultSequence()
    {
        auto* handler = Zorel::Gameplay::Zorel_RoundWinningHandler::Instance.Get();
        if (!handler)
            return;
        handler->OnWin(std::string_view(R"({"RoundCount":7,"playerId":"bench","userIds":[],"winNo":3,)"
                                        R"("previousWin_single":[3,1,7,0,5,2,6,4,3],"winPoint":0,)"
                                        R"("data":{"status":true,"message":""}})"));
        sequenceFrames = 0;
    }

    // One engine frame of 1/60 s; in the result variant the sequence starts
    // again before it ends, so every measured frame lies inside one.
    void EngineFrame(bool result)
    {
        if (result && ++sequenceFrames >= 8 * 60)
            StartResultSequence();
        runtime.RunFrames(1);
    }

    void Draw()
    {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        drawer->Render(Frontend::SceneCollector::Collect(box));
        textures->EndFrame();
        glyphs->EndFrame();
    }

    // Draws until the caches hold everything the scene shows.
    void WarmUp()
    {
        for (int i = 0; i < 30; ++i)
            Draw();
    }

    Frontend::DrawList Collect() const { return Frontend::SceneCollector::Collect(box); }
    uint64_t Uploads() const { return textures->uploads() + glyphs->uploads(); }

private:
    TempDir temp;
    Engine::Runtime runtime{std::make_shared<Engine::ManualClock>()};
    Frontend::Letterbox box;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<Frontend::TextureCache> textures;
    std::unique_ptr<Frontend::GlyphCache> glyphs;
    std::unique_ptr<Frontend::ItemRenderer> drawer;
    int sequenceFrames = 0;
};

// Arguments: 0 = betting (the table as it stands), 1 = the result sequence.
bool Prepare(SceneBench& bench, benchmark::State& state)
{
    const bool result = state.range(0) == 1;
    if (result)
        bench.StartResultSequence();
    state.SetLabel(result ? "result sequence" : "betting");
    return result;
}

// The headless client's share of a frame: the engine frame alone.
void GameFrameHeadless(benchmark::State& state)
{
    SceneBench bench(540, 960);
    const bool result = Prepare(bench, state);
    for (auto _ : state)
        bench.EngineFrame(result);
}
BENCHMARK(GameFrameHeadless)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The window client's frame when something moved: the engine frame,
// reading the scene into a draw list and drawing all of it.
void GameFrameWindow(benchmark::State& state)
{
    SceneBench bench(540, 960);
    if (!bench.Ready()) {
        state.SkipWithError("no software renderer");
        return;
    }
    const bool result = Prepare(bench, state);
    bench.WarmUp();
    const uint64_t warm = bench.Uploads();
    for (auto _ : state) {
        bench.EngineFrame(result);
        bench.Draw();
    }
    state.counters["uploads_per_frame"] =
        benchmark::Counter(static_cast<double>(bench.Uploads() - warm), benchmark::Counter::kAvgIterations);
}
// Nine seconds of frames in the result variant: the whole sequence.
BENCHMARK(GameFrameWindow)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(GameFrameWindow)->Arg(1)->Iterations(9 * 60)->Unit(benchmark::kMicrosecond);

// A steady frame of the table: the draw list is read and compared with the
// last one, and nothing is drawn or uploaded.
void GameFrameWindowSteady(benchmark::State& state)
{
    SceneBench bench(540, 960);
    if (!bench.Ready()) {
        state.SkipWithError("no software renderer");
        return;
    }
    bench.WarmUp();
    Frontend::DrawList last = bench.Collect();
    const uint64_t warm = bench.Uploads();
    double unchanged = 0;
    for (auto _ : state) {
        bench.EngineFrame(false);
        Frontend::DrawList items = bench.Collect();
        unchanged += items == last ? 1 : 0;
        last = std::move(items);
    }
    state.counters["uploads_per_frame"] =
        benchmark::Counter(static_cast<double>(bench.Uploads() - warm), benchmark::Counter::kAvgIterations);
    state.counters["unchanged_share"] = benchmark::Counter(unchanged, benchmark::Counter::kAvgIterations);
}
BENCHMARK(GameFrameWindowSteady)->Unit(benchmark::kMicrosecond);

// ---- The whole program -------------------------------------------------------

fs::path ProgramPath()
{
    std::error_code ec;
    auto self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path("zorel") : self.parent_path() / "zorel";
}

// A private X server for a machine without a display; it ends with the object.
class PrivateDisplay {
public:
    PrivateDisplay()
    {
        if (const char* current = std::getenv("DISPLAY"); current && *current)
            return;
        server = ExternalProgram::Start(
            {"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
            ExternalProgram::Output::Capture, ExternalProgram::OnClose::Kill);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (server && server->output().find('\n') == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            server->Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (server && server->output().find('\n') != std::string::npos)
            setenv("DISPLAY", (":" + server->output().substr(0, server->output().find('\n'))).c_str(), 1);
    }
    bool Ready() const
    {
        const char* current = std::getenv("DISPLAY");
        return current && *current;
    }

private:
    std::unique_ptr<ExternalProgram> server;
};

using BenchProcess::Clock;
using BenchProcess::Program;

// Rounds of the reference backend in this process: 8 s of betting, 8 s to
// the result, 10 s of result; they start when it does.
constexpr auto kBetting = std::chrono::seconds(8);
constexpr auto kCycle = std::chrono::seconds(26);

struct Variant {
    std::string name;
    std::vector<std::string> env;
    bool headless = false;
};

std::vector<Variant> Variants()
{
    return {{"window", {}, false}, {"window, OpenGL", {"SDL_RENDER_DRIVER=opengl"}, false}, {"headless", {}, true}};
}

struct Figures {
    double bettingShare = -1;
    double resultShare = -1;
    double lobbyShare = -1;
    double peakMb = -1;
    double joinedMs = -1;
};

class Rig {
public:
    Rig()
    {
        Backend::BackendOptions options;
        options.gamePort = options.balancePort = options.accountPort = options.webPort = 0;
        options.dataDir = (data.path() / "backend").string();
        options.bettingSeconds = 8;
        options.drawSeconds = 8;
        options.pauseSeconds = 10;
        options.demoPlayer = "p1";
        roundsFrom = Clock::now();
        backend = Backend::Backend::Start(options).ValueOr(nullptr);
    }
    bool Ready() const { return backend != nullptr; }

    std::unique_ptr<Program> Client(const Variant& variant, const std::vector<std::string>& extra = {})
    {
        const auto ports = backend->Ports();
        auto url = [](const char* scheme, uint16_t port) {
            return std::string(scheme) + "://127.0.0.1:" + std::to_string(port);
        };
        auto host = [](uint16_t port) { return "127.0.0.1:" + std::to_string(port); };
        const std::string dir = (data.path() / ("client-" + std::to_string(++clients))).string();
        std::vector<std::string> argv{ProgramPath().string(),
                                      "client",
                                      "--control",
                                      "--data-dir",
                                      dir,
                                      "--userId",
                                      "p1",
                                      "--url",
                                      url("http", ports.balance),
                                      "--GameId",
                                      "4",
                                      "--socketUrl",
                                      url("ws", ports.game) + "/socket.io/?EIO=3&transport=websocket",
                                      "--account-host",
                                      host(ports.account),
                                      "--balance-host",
                                      host(ports.balance),
                                      "--web-host",
                                      host(ports.web),
                                      "--seller-host",
                                      host(ports.web),
                                      "--ca-file",
                                      backend->CaFile()};
        if (variant.headless)
            argv.insert(argv.begin() + 2, "--headless");
        argv.insert(argv.end(), extra.begin(), extra.end());
        std::vector<std::string> env = variant.env;
        env.emplace_back("SDL_AUDIODRIVER=dummy");
        return std::make_unique<Program>(argv, env);
    }
    // The next time betting starts, at least `after` from now.
    Clock::time_point NextRound(Clock::duration after) const
    {
        auto start = roundsFrom;
        while (start < Clock::now() + after)
            start += kCycle;
        return start;
    }

private:
    TempDir data;
    std::unique_ptr<Backend::Backend> backend;
    Clock::time_point roundsFrom;
    int clients = 0;
};

double ShareBetween(Program& program, Clock::time_point from, Clock::time_point to)
{
    std::this_thread::sleep_until(from);
    const double before = program.CpuSeconds();
    const auto start = Clock::now();
    std::this_thread::sleep_until(to);
    return (program.CpuSeconds() - before) / std::chrono::duration<double>(Clock::now() - start).count();
}

// Exec to the join snapshot handled, median of three starts.
double JoinedMs(Rig& rig, const Variant& variant)
{
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        auto client = rig.Client(variant);
        for (;;) {
            auto line = client->ReadTimedLine(30);
            if (!line)
                break;
            if (line->second.find("OnCurrentTimer  - ") != std::string::npos) {
                times.push_back(std::chrono::duration<double, std::milli>(line->first - client->Started()).count());
                break;
            }
        }
        client->Quit();
    }
    if (times.empty())
        return -1;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Idle on the lobby's home as a guest.
double LobbyShare(Rig& rig, const Variant& variant)
{
    auto client = rig.Client(variant, {"--scene", "MainScene"});
    if (!client->WaitForLine(R"("name":"MainScene")", 30))
        return -1;
    client->WriteLine(R"({"do":"press","name":"PlayGuestBtn"})");
    bool home = false;
    for (int tries = 0; tries < 100 && !home; ++tries) {
        client->WriteLine(R"({"do":"state"})");
        auto state = client->WaitForLine(R"({"state":)", 10);
        home = state && state->find(R"("name":"HomePanel","active":true)") != std::string::npos &&
               state->find(R"("name":"LoginPanel","active":true)") == std::string::npos;
        if (!home)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!home)
        return -1;
    const auto from = Clock::now() + std::chrono::seconds(2);
    const double share = ShareBetween(*client, from, from + std::chrono::seconds(6));
    client->Quit();
    return share;
}

void ProgramStates(benchmark::State& state)
{
    PrivateDisplay display;
    if (!display.Ready())
        return state.SkipWithError("no display and no Xvfb");
    Engine::Log::SetSink(nullptr);
    Rig rig;
    if (!rig.Ready())
        return state.SkipWithError("the backend did not start");
    const auto variants = Variants();
    std::vector<Figures> figures(variants.size());
    for (auto _ : state) {
        for (size_t v = 0; v < variants.size(); ++v)
            figures[v].joinedMs = JoinedMs(rig, variants[v]);
        // The round runs once for all three, side by side.
        std::vector<std::unique_ptr<Program>> clients;
        for (const auto& variant : variants)
            clients.push_back(rig.Client(variant));
        for (auto& client : clients)
            client->WaitForLine("OnCurrentTimer  - ", 30);
        const auto round = rig.NextRound(std::chrono::seconds(2));
        std::vector<std::thread> measures;
        for (size_t v = 0; v < variants.size(); ++v) {
            measures.emplace_back([&, v] {
                Program& client = *clients[v];
                figures[v].bettingShare = ShareBetween(client, round + std::chrono::milliseconds(1500),
                                                       round + std::chrono::milliseconds(7500));
                figures[v].resultShare =
                    ShareBetween(client, round + kBetting, round + kCycle - std::chrono::milliseconds(200));
                figures[v].peakMb = client.PeakResidentMb();
            });
        }
        for (auto& measure : measures)
            measure.join();
        for (auto& client : clients)
            client->Quit();
        for (size_t v = 0; v < variants.size(); ++v)
            figures[v].lobbyShare = LobbyShare(rig, variants[v]);
    }
    Engine::Log::SetSink(Engine::Log::Stderr());
    for (size_t v = 0; v < variants.size(); ++v) {
        const std::string key = v == 0 ? "" : v == 1 ? "opengl_" : "headless_";
        state.counters[key + "betting_cpu_pct"] = figures[v].bettingShare * 100;
        state.counters[key + "result_cpu_pct"] = figures[v].resultShare * 100;
        state.counters[key + "lobby_cpu_pct"] = figures[v].lobbyShare * 100;
        state.counters[key + "peak_rss_mb"] = figures[v].peakMb;
        state.counters[key + "joined_ms"] = figures[v].joinedMs;
    }
    const Figures& ours = figures[0];
    const Figures& gl = figures[1];
    const Figures& headless = figures[2];
    const std::string anchor = "OpenGL renderer (llvmpipe)";
    BenchSummary::Row("window: CPU idle on the table", "% core", ours.bettingShare * 100, gl.bettingShare * 100, anchor,
                      "< 3");
    BenchSummary::Row("window: CPU idle in the lobby", "% core", ours.lobbyShare * 100, gl.lobbyShare * 100, anchor,
                      "< 3");
    BenchSummary::Row("window: CPU during the result sequence", "% core", ours.resultShare * 100, gl.resultShare * 100,
                      anchor, "< 50");
    BenchSummary::Row("window: client resident memory (peak)", "MB", ours.peakMb, gl.peakMb, anchor, "< 100");
    BenchSummary::Row("window: exec to joined round", "ms", ours.joinedMs, gl.joinedMs, anchor, "< 300");
    BenchSummary::Row("window vs headless: CPU during the result sequence", "% core", ours.resultShare * 100,
                      headless.resultShare * 100, "headless front end", "reported");
    BenchSummary::Row("window vs headless: exec to joined round", "ms", ours.joinedMs, headless.joinedMs,
                      "headless front end", "reported");
}
BENCHMARK(ProgramStates)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
