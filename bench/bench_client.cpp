// Whole-program figures of the client (`zorel client --headless --control`
// against the reference backend in this process, its game socket pointed
// at the npm socket.io 4 server of bench/peers):
//   BM_StateUnderEventFlood/same   how long the control channel takes to
//                                  answer "state" (asked every 50 ms) while
//                                  the server floods 2,000 round results a
//                                  second for 2 s, all the same result;
//   BM_StateUnderEventFlood/new    the same with a new result each time
//                                  (the client drops what it cannot take);
// each beside the same client asked the same way with no flood, in the
// same run. Figures are printed, never asserted.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "BenchProcess.h"
#include "BenchSummary.h"
#include "backend/Backend.h"
#include "engine/base/Log.h"

namespace {

namespace fs = std::filesystem;
using BenchProcess::Clock;
using BenchProcess::Program;
using namespace std::chrono_literals;

fs::path ProgramPath()
{
    std::error_code ec;
    auto self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path("zorel") : self.parent_path() / "zorel";
}

fs::path NpmModules()
{
    fs::path base;
    if (const char* dir = std::getenv("ZOREL_NPM_DIR"); dir && *dir)
        base = dir;
    else if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache)
        base = fs::path(cache) / "zorel" / "npm";
    else if (const char* home = std::getenv("HOME"))
        base = fs::path(home) / ".cache" / "zorel" / "npm";
    return base / "sio4" / "node_modules";
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

// Asks for the state every 50 ms until `until` and answers how long each
// answer took, in milliseconds.
std::vector<double> StateLatencies(Program& client, Clock::time_point until)
{
    std::vector<double> latencies;
    while (Clock::now() < until) {
        const auto asked = Clock::now();
        client.WriteLine(R"({"do":"state"})");
        for (;;) {
            auto line = client.ReadTimedLine(10);
            if (!line) {
                latencies.push_back(10'000);
                break;
            }
            if (line->second.rfind(R"({"state":)", 0) == 0) {
                latencies.push_back(std::chrono::duration<double, std::milli>(line->first - asked).count());
                break;
            }
        }
        std::this_thread::sleep_until(asked + 50ms);
    }
    return latencies;
}

void BM_StateUnderEventFlood(benchmark::State& state)
{
    const bool same = state.range(0) == 1;
    if (!fs::exists(NpmModules() / "socket.io" / "package.json"))
        return state.SkipWithError("the npm socket.io 4 packages are missing");
    Engine::Log::SetSink(nullptr);
    const fs::path data = fs::temp_directory_path() / ("zorel-bench-client-" + std::to_string(getpid()));
    fs::remove_all(data);
    Backend::BackendOptions options;
    options.gamePort = options.balancePort = options.accountPort = options.webPort = 0;
    options.dataDir = (data / "backend").string();
    options.demoPlayer = "p1";
    auto backend = Backend::Backend::Start(options).ValueOr(nullptr);
    Program peer({"node", (fs::path(__FILE__).parent_path() / "peers" / "latency_server.js").string()},
                 {"NODE_PATH=" + NpmModules().string()});
    auto listening = peer.WaitForLine("listening", 30);
    if (!backend || !listening) {
        Engine::Log::SetSink(Engine::Log::Stderr());
        return state.SkipWithError("the backend or the socket.io server did not start");
    }
    const std::string port =
        listening->substr(listening->find(':') + 1, listening->find(',') - listening->find(':') - 1);
    const auto ports = backend->Ports();
    const std::string balance = "http://127.0.0.1:" + std::to_string(ports.balance);
    Program client({ProgramPath().string(), "client", "--headless", "--control", "--data-dir",
                    (data / "client").string(), "--userId", "p1", "--url", balance, "--GameId", "4", "--socketUrl",
                    "ws://127.0.0.1:" + port + "/socket.io/?EIO=3&transport=websocket", "--balance-host",
                    "127.0.0.1:" + std::to_string(ports.balance), "--account-host",
                    "127.0.0.1:" + std::to_string(ports.account)});
    std::vector<double> quiet;
    std::vector<double> flooded;
    int64_t dropLines = 0;
    for (auto _ : state) {
        // On the game screen after the restart of the first socket open.
        client.WaitForLine(R"("name":"Zorel")", 30);
        client.WaitForLine(R"("name":"Zorel")", 30);
        std::this_thread::sleep_for(1s);
        quiet = StateLatencies(client, Clock::now() + 2s);
        peer.WriteLine(std::string(R"({"flood":4000,"perSecond":2000,"same":)") + (same ? "true" : "false") + "}");
        flooded = StateLatencies(client, Clock::now() + 2s);
        peer.WaitForLine("flooded", 30);
        client.WriteLine(R"({"do":"state"})");
        // Everything the client said meanwhile, up to its answer.
        while (auto line = client.ReadLine(10)) {
            dropLines += line->find("[SocketIO] Dropped") != std::string::npos ? 1 : 0;
            if (line->rfind(R"({"state":)", 0) == 0)
                break;
        }
    }
    client.Quit();
    backend->Stop();
    fs::remove_all(data);
    Engine::Log::SetSink(Engine::Log::Stderr());
    state.counters["state_p50_ms"] = Percentile(flooded, 0.5);
    state.counters["state_p99_ms"] = Percentile(flooded, 0.99);
    state.counters["state_max_ms"] = Percentile(flooded, 1.0);
    state.counters["quiet_p50_ms"] = Percentile(quiet, 0.5);
    state.counters["quiet_max_ms"] = Percentile(quiet, 1.0);
    state.counters["answers"] = static_cast<double>(flooded.size());
    state.counters["drop_log_lines"] = static_cast<double>(dropLines);
    state.SetLabel(same ? "the same result 4,000 times" : "4,000 different results");
    BenchSummary::Row(std::string("client: state answer, slowest under 2,000 events/s (") +
                          (same ? "same result" : "new results") + ")",
                      "ms", Percentile(flooded, 1.0), Percentile(quiet, 1.0), "the same client, no flood", "< 200");
}
BENCHMARK(BM_StateUnderEventFlood)->ArgName("same")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
