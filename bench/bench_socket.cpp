// The socket client's costs.
//
// Sections: codec · the npm socket.io servers (2.5.1 and 4.8.4) with the
// official JavaScript client beside ours, on the same server in the same
// run: emit + acknowledgement round trip, receive throughput (and our CPU
// per 1,000 events), server event to handler latency, idle resident memory.
// Ours runs as the game runs it (60 frames a second, woken by the socket:
// the headless front end's FramePacer) and with frames back to back. Each
// measurement warms up first. Skipped without node or the npm packages
// (./run test and ./run bench install them).
//
// Latencies are reported as counters in milliseconds (p50, p99); figures are
// printed, never asserted; the summary table pairs each with the
// JavaScript client's.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/json/parse.hpp>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BenchProcess.h"
#include "BenchSummary.h"
#include "engine/base/Log.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/json/Json.h"
#include "engine/net/SocketIOEventParser.h"
#include "engine/net/SocketIOPacket.h"
#include "engine/prefs/PlayerPrefs.h"
#include "frontend/headless/FramePacer.h"
#include "net/socket/GameRecords.h"
#include "net/socket/SocketIOComponent.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using SocketIO::SocketIOComponent;
using SocketIO::SocketIOEvent;
using SteadyClock = std::chrono::steady_clock;

// ---- Helpers -------------------------------------------------------------------

double Milliseconds(SteadyClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double EpochMilliseconds()
{
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<size_t>(std::ceil(p * static_cast<double>(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
}

void ReportLatency(benchmark::State& state, const std::vector<double>& latencies)
{
    state.counters["p50_ms"] = Percentile(latencies, 0.50);
    state.counters["p99_ms"] = Percentile(latencies, 0.99);
    state.counters["samples"] = static_cast<double>(latencies.size());
}

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double ThreadCpuSeconds(pthread_t thread)
{
    clockid_t id{};
    timespec t{};
    if (pthread_getcpuclockid(thread, &id) != 0 || clock_gettime(id, &t) != 0)
        return 0.0;
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double ResidentKilobytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

// Repeats `step` until `done` holds or `limit` passed; false on time-out.
bool Until(const std::function<bool()>& done, const std::function<void()>& step, std::chrono::milliseconds limit = 20s)
{
    const auto end = SteadyClock::now() + limit;
    while (!done()) {
        if (SteadyClock::now() > end)
            return false;
        step();
    }
    return true;
}

// ---- Codec -----------------------------------------------------------------------

std::string BetsArguments()
{
    Zorel::UI::Zorel_UiHandler_bet_data bets{"user-123456", "4", "store-9", 100, 50, 0, 1000, 10, 0, 10000, 60};
    return R"(["OnBetsPlaced",)" + Engine::Json::Write(bets) + "]";
}

std::string WinFrame()
{
    std::string users;
    for (int i = 0; i < 10; ++i) {
        if (i > 0)
            users += ',';
        users += R"({"userId":"user-)" + std::to_string(i) +
                 R"(","bat":300,"win":1200.5,"balance":"5000.5",)"
                 R"("user":{"name":"Player )" +
                 std::to_string(i) + R"(","uId":17,"id":17,"profile_pic":"https://x/p.png"}})";
    }
    return R"(42["OnWinNo",{"RoundCount":4711,"playerId":"","userIds":[)" + users +
           R"(],"winNo":5,"previousWin_single":[1,2,3,4,5,6,7,0,8,9],"winPoint":2,"data":{"status":true,"message":"ok"}}])";
}

void BM_CodecEncodeBetsEvent(benchmark::State& state)
{
    Engine::Sio::Packet packet;
    packet.socketType = Engine::Sio::SocketType::Event;
    packet.id = 17;
    packet.json = BetsArguments();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string wire = Engine::Sio::Encode(packet);
        bytes += wire.size();
        benchmark::DoNotOptimize(wire);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CodecEncodeBetsEvent);

void BM_CodecDecodeAndParseWinEvent(benchmark::State& state)
{
    const std::string frame = WinFrame();
    for (auto _ : state) {
        auto packet = Engine::Sio::Decode(frame);
        auto event = Engine::Sio::ParseEvent(packet->json);
        benchmark::DoNotOptimize(event);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(frame.size()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CodecDecodeAndParseWinEvent);

// ---- npm peers -------------------------------------------------------------------

// Each npm server version, with the frame loop paced at 60 fps and unpaced;
// one iteration, as each run is a whole session against a live peer.
void PeersAndPacings(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"sio", "fps"})->Args({4, 60})->Args({4, 0})->Args({2, 60})->Args({2, 0});
    b->Iterations(1)->Unit(benchmark::kMillisecond);
}

std::filesystem::path NpmModules(const std::string& flavour)
{
    std::filesystem::path base;
    if (const char* dir = std::getenv("ZOREL_NPM_DIR"); dir && *dir)
        base = dir;
    else if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache)
        base = std::filesystem::path(cache) / "zorel" / "npm";
    else if (const char* home = std::getenv("HOME"))
        base = std::filesystem::path(home) / ".cache" / "zorel" / "npm";
    return base / flavour / "node_modules";
}

// A node script of bench/peers as a child process with the npm packages of
// `flavour` ("sio2" or "sio4"): JSON lines out, command lines in. Killed by
// its pid when it outlives its use.
class NodeScript {
public:
    NodeScript(const std::string& flavour, const std::string& script, const std::vector<std::string>& args)
    {
        const auto modules = NpmModules(flavour);
        if (!std::filesystem::exists(modules / "socket.io" / "package.json"))
            return;
        std::vector<std::string> argv = {"node",
                                         (std::filesystem::path(__FILE__).parent_path() / "peers" / script).string()};
        argv.insert(argv.end(), args.begin(), args.end());
        pid = BenchProcess::SpawnPiped(std::move(argv), {"NODE_PATH=" + modules.string()}, input, output);
    }

    ~NodeScript()
    {
        if (input >= 0)
            close(input);
        if (pid > 0) {
            int status = 0;
            const auto end = SteadyClock::now() + 2s;
            while (waitpid(pid, &status, WNOHANG) == 0) {
                if (SteadyClock::now() > end) {
                    kill(pid, SIGKILL);
                    waitpid(pid, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(10ms);
            }
        }
        if (output >= 0)
            close(output);
    }

    NodeScript(const NodeScript&) = delete;
    NodeScript& operator=(const NodeScript&) = delete;

    bool Running() const { return pid > 0 && output >= 0; }

    // The next JSON object line, within 60 s; none at the end of the output.
    std::optional<boost::json::object> NextLine()
    {
        const auto end = SteadyClock::now() + 60s;
        for (;;) {
            for (auto newline = pending.find('\n'); newline != std::string::npos; newline = pending.find('\n')) {
                const std::string line = pending.substr(0, newline);
                pending.erase(0, newline + 1);
                boost::json::error_code ec;
                auto value = boost::json::parse(line, ec);
                if (!ec && value.is_object())
                    return value.as_object();
            }
            if (SteadyClock::now() > end)
                return std::nullopt;
            pollfd ready{output, POLLIN, 0};
            if (poll(&ready, 1, 200) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = read(output, buffer, sizeof buffer);
            if (n <= 0)
                return std::nullopt;
            pending.append(buffer, static_cast<size_t>(n));
        }
    }

    void Send(const std::string& line)
    {
        const std::string text = line + "\n";
        if (write(input, text.data(), text.size()) < 0)
            return;
    }

    // Resident memory of the node process, in kilobytes.
    double ResidentKb() const
    {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmRSS:", 0) == 0)
                return std::stod(line.substr(6));
        }
        return 0;
    }

private:
    pid_t pid = -1;
    int input = -1;
    int output = -1;
    std::string pending;
};

// A socket.io server of `flavour` and the client URL of its revision 3
// WebSocket transport; empty when node or the packages are missing.
struct Peer {
    explicit Peer(const std::string& flavour_) : flavour(flavour_), server(flavour_, "latency_server.js", {})
    {
        auto ready = server.Running() ? server.NextLine() : std::nullopt;
        if (!ready || !ready->contains("listening"))
            return;
        base = "http://127.0.0.1:" + std::to_string(ready->at("listening").to_number<int>());
        url = "ws://127.0.0.1:" + std::to_string(ready->at("listening").to_number<int>()) +
              "/socket.io/?EIO=3&transport=websocket";
    }
    // The JavaScript client's figures in `mode` against this server.
    std::optional<boost::json::object> Js(const std::string& mode, int count)
    {
        NodeScript client(flavour, "js_client.js", {base, mode, std::to_string(count)});
        return client.Running() ? client.NextLine() : std::nullopt;
    }
    std::string Name() const { return flavour == "sio2" ? "socket.io 2.5.1" : "socket.io 4.8.4"; }

    std::string flavour;
    NodeScript server;
    std::string base;
    std::string url;
};

// ---- The client --------------------------------------------------------------------

// A runtime with the socket component connected to `url`, as on the game
// screen, on the real clock. Frames back to back, or paced as the headless
// front end paces them (60 a second, a socket event starting the next one
// at once).
struct Client {
    Client(const std::string& url, double fps_) : fps(fps_)
    {
        Engine::PlayerPrefs::UseMemory();
        Engine::PlayerPrefs::SetString("socketurl", url);
        if (fps > 0)
            pacer = std::make_unique<Frontend::FramePacer>(fps);
        socket = Engine::GameObject::Create("SocketIOComponents")->AddComponent<SocketIOComponent>();
        connected = Until(
            [&] { return !socket->sid().empty() && socket->socket()->ReadyState() == Engine::WebSocket::State::Open; },
            [&] { Frame(); });
    }

    void Frame()
    {
        runtime.Frame();
        if (pacer)
            pacer->WaitForNextFrame();
    }

    // Lets the namespace open and the first heartbeat pass before measuring.
    void Settle()
    {
        const auto end = SteadyClock::now() + 300ms;
        Until([&] { return SteadyClock::now() > end; }, [&] { Frame(); });
    }

    const double fps;
    Engine::Runtime runtime{std::make_shared<Engine::RealClock>()};
    std::unique_ptr<Frontend::FramePacer> pacer;
    SocketIOComponent* socket = nullptr;
    bool connected = false;
};

struct QuietLog {
    QuietLog() : previous(Engine::Log::SetSink(nullptr)) {}
    ~QuietLog() { Engine::Log::SetSinks(previous); }
    std::vector<Engine::LogSink> previous;
};

const char* Pacing(double fps) { return fps > 0 ? "60 fps" : "frames back to back"; }

std::string Flavour(benchmark::State& state) { return state.range(0) == 2 ? "sio2" : "sio4"; }

void JsCounters(benchmark::State& state, const std::optional<boost::json::object>& js)
{
    if (!js)
        return;
    for (const auto& [key, value] : *js) {
        if (value.is_number())
            state.counters["js_" + std::string(key)] = value.to_number<double>();
    }
}

double JsFigure(const std::optional<boost::json::object>& js, const char* key)
{
    return js && js->contains(key) ? js->at(key).to_number<double>() : std::nan("");
}

// ---- Round trip -----------------------------------------------------------------

// Emit + acknowledgement, one after the other: 100 not counted, then 2,000
// (500 at 60 fps, one a frame).
void BM_AckRoundTrip(benchmark::State& state)
{
    QuietLog quiet;
    Peer peer(Flavour(state));
    if (peer.url.empty())
        return state.SkipWithError("node or the npm socket.io packages are missing");
    const double fps = static_cast<double>(state.range(1));
    std::vector<double> latencies;
    {
        Client client(peer.url, fps);
        if (!client.connected)
            return state.SkipWithError("the client did not connect");
        client.Settle();
        const boost::json::value payload = Engine::Json::ToValue(Zorel::Gameplay::Playernewdata{"user-123456"});
        // One round trip a frame at 60 fps, as the game makes them: fewer.
        const int counted = fps > 0 ? 500 : 2000;
        for (auto _ : state) {
            for (int n = 0; n < counted + 100; ++n) {
                bool answered = false;
                const auto start = SteadyClock::now();
                // Timed in the callback: the frame loop's wait after it is
                // not part of the round trip.
                client.socket->Emit("echo", payload, [&, n, start](const boost::json::value&) {
                    answered = true;
                    if (n >= 100)
                        latencies.push_back(Milliseconds(SteadyClock::now() - start));
                });
                if (!Until([&] { return answered; }, [&] { client.Frame(); }))
                    return state.SkipWithError("no acknowledgement");
            }
        }
    }
    ReportLatency(state, latencies);
    const auto js = peer.Js("acks", 2000);
    JsCounters(state, js);
    state.SetLabel(peer.Name() + ", " + Pacing(fps));
    BenchSummary::Row("emit + ack round trip p50, " + peer.Name() + ", " + Pacing(fps), "ms",
                      Percentile(latencies, 0.5), JsFigure(js, "p50"), "JavaScript client", "at most the JS client's");
}
BENCHMARK(BM_AckRoundTrip)->Apply(PeersAndPacings);

// ---- Throughput -----------------------------------------------------------------

// 20,000 events asked of the server in bursts of 1,000, one after the
// other (after one not counted; a burst fits the client's queue, as the
// game's do): events per second from the first to the last delivery of
// each burst, and this process's CPU per 1,000 events (the servers are
// other processes).
void BM_ReceiveThroughput(benchmark::State& state)
{
    QuietLog quiet;
    Peer peer(Flavour(state));
    if (peer.url.empty())
        return state.SkipWithError("node or the npm socket.io packages are missing");
    const double fps = static_cast<double>(state.range(1));
    constexpr int kEvents = 20'000;
    constexpr int kBurst = 1'000;
    double rate = 0;
    double cpuPer1000 = 0;
    {
        Client client(peer.url, fps);
        if (!client.connected)
            return state.SkipWithError("the client did not connect");
        client.Settle();
        int received = 0;
        SteadyClock::time_point first;
        SteadyClock::time_point last;
        client.socket->On("burst", [&](const SocketIOEvent&) {
            last = SteadyClock::now();
            if (received++ == 0)
                first = last;
        });
        auto burst = [&] {
            received = 0;
            client.socket->Emit("burst-me", boost::json::value(boost::json::object{{"count", kBurst}}));
            return Until([&] { return received >= kBurst; }, [&] { client.Frame(); });
        };
        if (!burst())
            return state.SkipWithError("the warm-up burst did not arrive");
        double seconds = 0;
        for (auto _ : state) {
            const double cpuBefore = ProcessCpuSeconds();
            for (int taken = 0; taken < kEvents; taken += kBurst) {
                if (!burst())
                    return state.SkipWithError("a burst did not arrive whole");
                seconds += std::chrono::duration<double>(last - first).count();
            }
            cpuPer1000 = (ProcessCpuSeconds() - cpuBefore) * 1000.0 / (kEvents / 1000.0);
        }
        rate = seconds > 0 ? (kEvents - kEvents / kBurst) / seconds : 0;
    }
    state.counters["events_per_s"] = rate;
    state.counters["client_cpu_ms_per_1000"] = cpuPer1000;
    const auto js = peer.Js("burst", kEvents);
    JsCounters(state, js);
    state.SetLabel(peer.Name() + ", " + Pacing(fps));
    BenchSummary::Row("receive throughput, " + peer.Name() + ", " + Pacing(fps), "events/s", rate,
                      JsFigure(js, "events_per_s"), "JavaScript client", "at least the JS client's");
}
BENCHMARK(BM_ReceiveThroughput)->Apply(PeersAndPacings);

// ---- Latency ---------------------------------------------------------------------

// Both clients on one server at once: ours in its frame loop, the
// JavaScript client in its event loop. The server stamps each event with
// its epoch time in milliseconds; each client measures against the same
// wall clock. 300 events 3.5..10.5 ms apart, so arrivals fall all over a
// frame; a first run of 50 is not counted.
void BM_EventLatency(benchmark::State& state)
{
    QuietLog quiet;
    Peer peer(Flavour(state));
    if (peer.url.empty())
        return state.SkipWithError("node or the npm socket.io packages are missing");
    const double fps = static_cast<double>(state.range(1));
    std::vector<double> latencies;
    std::optional<boost::json::object> js;
    {
        Client client(peer.url, fps);
        if (!client.connected)
            return state.SkipWithError("the client did not connect");
        bool reported = false;
        client.socket->On("tick", [&latencies](const SocketIOEvent& event) {
            latencies.push_back(EpochMilliseconds() - event.data.at("t").to_number<double>());
        });
        client.socket->On("report", [&reported](const SocketIOEvent&) { reported = true; });
        client.Settle();
        // Warm-up: ours alone.
        peer.server.Send(R"({"ticks":50,"gapMs":7,"clients":1})");
        Until([&] { return reported; }, [&] { client.Frame(); }, 30s);
        latencies.clear();
        reported = false;
        NodeScript jsClient(peer.flavour, "js_client.js", {peer.base, "latency"});
        for (auto _ : state) {
            // The server starts once both clients are in.
            peer.server.Send(R"({"ticks":300,"gapMs":7,"clients":2})");
            Until([&] { return reported; }, [&] { client.Frame(); }, 30s);
        }
        js = jsClient.NextLine();
    }
    ReportLatency(state, latencies);
    JsCounters(state, js);
    state.SetLabel(peer.Name() + ", " + Pacing(fps));
    const std::string goal = fps > 0 ? "<= 1 ms and <= the JS client's" : "at most the JS client's";
    BenchSummary::Row("server event to handler p99, " + peer.Name() + ", " + Pacing(fps), "ms",
                      Percentile(latencies, 0.99), JsFigure(js, "p99"), "JavaScript client", goal);
    if (fps > 0)
        BenchSummary::Row("server event to handler p50, " + peer.Name() + ", " + Pacing(fps), "ms",
                          Percentile(latencies, 0.5), JsFigure(js, "p50"), "JavaScript client",
                          "at most the JS client's");
}
BENCHMARK(BM_EventLatency)->Apply(PeersAndPacings);

// ---- Memory ----------------------------------------------------------------------

// Resident memory of this process (the engine, the socket component and its
// three threads, connected and idle), what connecting added, and the node
// process of the JavaScript client connected to the same server.
void BM_IdleConnectedResidentMemory(benchmark::State& state)
{
    QuietLog quiet;
    Peer peer("sio4");
    if (peer.url.empty())
        return state.SkipWithError("node or the npm socket.io packages are missing");
    const double before = ResidentKilobytes();
    Client client(peer.url, 0.0);
    if (!client.connected)
        return state.SkipWithError("the client did not connect");
    for (auto _ : state) {
        for (int frame = 0; frame < 60; ++frame)
            client.Frame();
    }
    NodeScript jsClient(peer.flavour, "js_client.js", {peer.base, "latency"});
    std::this_thread::sleep_for(1s);
    const double jsRss = jsClient.ResidentKb();
    state.counters["process_rss_kb"] = ResidentKilobytes();
    state.counters["added_by_client_kb"] = ResidentKilobytes() - before;
    state.counters["js_client_process_rss_kb"] = jsRss;
    BenchSummary::Row("idle connected socket client, process resident memory", "MB", ResidentKilobytes() / 1024.0,
                      jsRss > 0 ? std::optional<double>(jsRss / 1024.0) : std::nullopt, "JavaScript client (node)",
                      "reported");
}
BENCHMARK(BM_IdleConnectedResidentMemory)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
