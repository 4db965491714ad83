// What the window front end costs next to the headless one:
//   * CPU time of one frame of the game screen with and without drawing it
//     (the engine frame alone is what the headless client spends), during
//     betting and during the result sequence, and what a steady frame
//     costs and uploads;
//   * the whole program idling on the launch screen for 10 seconds, headless
//     and in a window (on a private X server when there is no display): its
//     share of one CPU and its resident memory.
// Figures are printed, never asserted.

#include "frontend/window/ExternalProgram.h"
#include "frontend/window/GlyphCache.h"
#include "frontend/window/ItemRenderer.h"
#include "frontend/window/SceneCollector.h"
#include "frontend/window/TextureCache.h"
#include "frontend/window/WindowClient.h"

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/base/Log.h"
#include "game/Zorel_RoundWinningHandler.h"
#include "scenes/GameScene.h"
#include "scenes/Scenes.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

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

// User plus system CPU seconds of a process so far.
double CpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto close = text.rfind(')');
    if (close == std::string::npos)
        return 0.0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0.0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15)
            ticks += std::stod(field);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ResidentMegabytes(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

// A private X server for a machine without a display; it ends with the object.
class PrivateDisplay {
public:
    PrivateDisplay()
    {
        if (const char* current = std::getenv("DISPLAY"); current && *current)
            return;
        server = ExternalProgram::Start({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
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

private:
    std::unique_ptr<ExternalProgram> server;
};

// Arguments: 0 = headless, 1 = window. Idles on the launch screen (no
// player yet) for 10 seconds after a 2-second start.
void ProgramIdle(benchmark::State& state)
{
    const bool window = state.range(0) == 1;
    state.SetLabel(window ? "window" : "headless");
    PrivateDisplay display;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    for (auto _ : state) {
        TempDir data;
        std::vector<std::string> argv{ProgramPath().string(), "client", "--data-dir", data.path().string()};
        if (!window)
            argv.emplace_back("--headless");
        auto program = ExternalProgram::Start(argv, ExternalProgram::Output::Discard, ExternalProgram::OnClose::Kill);
        if (!program) {
            state.SkipWithError("cannot start the program");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double before = CpuSeconds(program->pid());
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double cpu = CpuSeconds(program->pid()) - before;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(wall);
        state.counters["cpu_share"] = cpu / wall;
        state.counters["rss_mb"] = ResidentMegabytes(program->pid());
    }
}
BENCHMARK(ProgramIdle)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
