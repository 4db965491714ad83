// The socket client's costs.
//
// Sections: codec · an in-process revision 3 server · the client against it
// (emit + acknowledgement round trip, event latency at 60 frames per second,
// receive throughput and CPU, idle memory) · the same latency against the
// npm socket.io 4 server, beside the official JavaScript client on the same
// server in the same run (skipped without node or the npm packages).
//
// Latencies are reported as counters in milliseconds (p50, p99); figures are
// printed, never asserted.

#include <benchmark/benchmark.h>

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

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/json/parse.hpp>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/base/Log.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/json/Json.h"
#include "engine/net/SocketIOEventParser.h"
#include "engine/net/SocketIOPacket.h"
#include "engine/prefs/PlayerPrefs.h"
#include "net/socket/GameRecords.h"
#include "net/socket/SocketIOComponent.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using SocketIO::SocketIOComponent;
using SocketIO::SocketIOEvent;
using SteadyClock = std::chrono::steady_clock;

// ---- Helpers -------------------------------------------------------------------

double Milliseconds(SteadyClock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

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
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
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
bool Until(const std::function<bool()>& done, const std::function<void()>& step,
           std::chrono::milliseconds limit = 20s)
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
        users += R"({"userId":"user-)" + std::to_string(i) + R"(","bat":300,"win":1200.5,"balance":"5000.5",)"
                 R"("user":{"name":"Player )" + std::to_string(i) + R"(","uId":17,"id":17,"profile_pic":"https://x/p.png"}})";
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

// ---- In-process server -------------------------------------------------------------

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

// Enough of a revision 3 Socket.IO server for the client, on 127.0.0.1: it
// opens the session and "/" by itself, answers pings, acknowledges every
// event that asks for one, and sends bursts of timestamped events on request.
class BenchServer {
public:
    BenchServer()
    {
        tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), 0);
        acceptor.open(endpoint.protocol());
        acceptor.set_option(net::socket_base::reuse_address(true));
        acceptor.bind(endpoint);
        acceptor.listen();
        port = acceptor.local_endpoint().port();
        Accept();
        thread = std::thread([this] { io.run(); });
    }

    ~BenchServer()
    {
        net::post(io, [this] {
            beast::error_code ignored;
            acceptor.close(ignored);
            if (session)
                beast::get_lowest_layer(session->ws).close();
            session.reset();
        });
        work.reset();
        thread.join();
    }

    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;

    std::string Url() const
    {
        return "ws://127.0.0.1:" + std::to_string(port) + "/socket.io/?EIO=3&transport=websocket";
    }

    // Sends `count` "OnTimerStart" events, each carrying its send time in
    // steady-clock nanoseconds, `gap` apart (all at once for zero).
    void Burst(int count, std::chrono::microseconds gap)
    {
        net::post(io, [this, count, gap] { SendTimed(count, gap); });
    }

    pthread_t Thread() { return thread.native_handle(); }

private:
    struct Session {
        explicit Session(tcp::socket socket) : ws(std::move(socket)) {}
        websocket::stream<beast::tcp_stream> ws;
        beast::flat_buffer buffer;
        std::deque<std::string> outbox;
    };

    void Accept()
    {
        acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
            if (ec)
                return;
            auto next = std::make_shared<Session>(std::move(socket));
            next->ws.async_accept([this, next](beast::error_code error) {
                if (error)
                    return;
                session = next;
                Send(R"(0{"sid":"bench","upgrades":[],"pingInterval":25000,"pingTimeout":60000})");
                Send("40");
                Read(next);
            });
            Accept();
        });
    }

    void Read(const std::shared_ptr<Session>& s)
    {
        s->ws.async_read(s->buffer, [this, s](beast::error_code ec, size_t) {
            if (ec)
                return;
            const std::string text = beast::buffers_to_string(s->buffer.data());
            s->buffer.consume(s->buffer.size());
            Answer(text);
            Read(s);
        });
    }

    void Answer(const std::string& text)
    {
        if (text == "2")
            return Send("3");
        auto packet = Engine::Sio::Decode(text);
        if (!packet || packet->socketType != Engine::Sio::SocketType::Event || !packet->id)
            return;
        Send("43" + std::to_string(*packet->id) + R"([{"ok":true}])");
    }

    void SendTimed(int count, std::chrono::microseconds gap)
    {
        if (count <= 0 || !session)
            return;
        const auto sent = SteadyClock::now().time_since_epoch();
        Send(R"(42["OnTimerStart",{"t":)" + std::to_string(std::chrono::nanoseconds(sent).count()) + "}]");
        if (gap.count() == 0)
            return SendTimed(count - 1, gap);
        auto timer = std::make_shared<net::steady_timer>(io, gap);
        timer->async_wait([this, timer, count, gap](beast::error_code ec) {
            if (!ec)
                SendTimed(count - 1, gap);
        });
    }

    void Send(std::string text)
    {
        if (!session)
            return;
        session->outbox.push_back(std::move(text));
        if (session->outbox.size() == 1)
            Write(session);
    }

    void Write(const std::shared_ptr<Session>& s)
    {
        s->ws.text(true);
        s->ws.async_write(net::buffer(s->outbox.front()), [this, s](beast::error_code ec, size_t) {
            if (ec)
                return;
            s->outbox.pop_front();
            if (!s->outbox.empty())
                Write(s);
        });
    }

    net::io_context io{1};
    net::executor_work_guard<net::io_context::executor_type> work{io.get_executor()};
    tcp::acceptor acceptor{io};
    uint16_t port = 0;
    std::shared_ptr<Session> session;
    std::thread thread;
};

// ---- The client --------------------------------------------------------------------

// A runtime with the socket component connected to `url`, as on the game
// screen. `clock` is manual (frames back to back) or real (paced frames).
struct Client {
    Client(const std::string& url, std::shared_ptr<Engine::Clock> frameClock) : runtime(std::move(frameClock))
    {
        Engine::PlayerPrefs::UseMemory();
        Engine::PlayerPrefs::SetString("socketurl", url);
        socket = Engine::GameObject::Create("SocketIOComponents")->AddComponent<SocketIOComponent>();
        connected = Until([&] { return !socket->sid().empty(); }, [&] { Frame(); });
    }

    // One frame; with a real clock, paced to `fps`.
    void Frame(double fps = 0.0)
    {
        runtime.Frame();
        if (fps <= 0.0)
            return;
        nextFrame += std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(1.0 / fps));
        if (nextFrame < SteadyClock::now())
            nextFrame = SteadyClock::now();
        std::this_thread::sleep_until(nextFrame);
    }

    Engine::Runtime runtime;
    SocketIOComponent* socket = nullptr;
    bool connected = false;
    SteadyClock::time_point nextFrame = SteadyClock::now();
};

struct QuietLog {
    QuietLog() : previous(Engine::Log::SetSink(nullptr)) {}
    ~QuietLog() { Engine::Log::SetSinks(previous); }
    std::vector<Engine::LogSink> previous;
};

void BM_EmitAckRoundTrip(benchmark::State& state)
{
    QuietLog quiet;
    BenchServer server;
    Client client(server.Url(), std::make_shared<Engine::ManualClock>());
    if (!client.connected)
        return state.SkipWithError("the client did not connect");
    const boost::json::value payload = Engine::Json::ToValue(Zorel::Gameplay::Playernewdata{"user-123456"});
    std::vector<double> latencies;
    for (auto _ : state) {
        bool answered = false;
        const auto start = SteadyClock::now();
        client.socket->Emit("winnerList", payload, [&answered](const boost::json::value&) { answered = true; });
        if (!Until([&] { return answered; }, [&] { client.Frame(); }))
            return state.SkipWithError("no acknowledgement");
        latencies.push_back(Milliseconds(SteadyClock::now() - start));
    }
    ReportLatency(state, latencies);
}
BENCHMARK(BM_EmitAckRoundTrip)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// Server emit to callback on the main thread, frames paced at 60 per second.
void BM_EventLatencyAt60Fps(benchmark::State& state)
{
    QuietLog quiet;
    BenchServer server;
    Client client(server.Url(), std::make_shared<Engine::RealClock>());
    if (!client.connected)
        return state.SkipWithError("the client did not connect");
    std::vector<double> latencies;
    client.socket->On("OnTimerStart", [&latencies](const SocketIOEvent& event) {
        const auto sent = SteadyClock::duration(std::chrono::nanoseconds(event.data.at("t").to_number<int64_t>()));
        latencies.push_back(Milliseconds(SteadyClock::now().time_since_epoch() - sent));
    });
    constexpr int kEvents = 300;
    for (auto _ : state) {
        latencies.clear();
        // 7 ms apart does not divide the frame, so arrivals fall all over it.
        server.Burst(kEvents, 7ms);
        Until([&] { return latencies.size() >= kEvents; }, [&] { client.Frame(60.0); });
    }
    ReportLatency(state, latencies);
}
BENCHMARK(BM_EventLatencyAt60Fps)->Unit(benchmark::kMillisecond)->Iterations(1);

// Events per second from the wire into the callbacks (frames back to back),
// and the client's CPU per 1,000 events (the process minus the server thread).
void BM_ReceiveThroughput(benchmark::State& state)
{
    QuietLog quiet;
    BenchServer server;
    Client client(server.Url(), std::make_shared<Engine::ManualClock>());
    if (!client.connected)
        return state.SkipWithError("the client did not connect");
    size_t received = 0;
    client.socket->On("OnTimerStart", [&received](const SocketIOEvent&) { ++received; });
    constexpr int kEvents = 20'000;
    double clientCpu = 0.0;
    for (auto _ : state) {
        received = 0;
        const double cpuBefore = ProcessCpuSeconds() - ThreadCpuSeconds(server.Thread());
        server.Burst(kEvents, 0us);
        Until([&] { return received >= kEvents; }, [&] { client.Frame(); });
        clientCpu += ProcessCpuSeconds() - ThreadCpuSeconds(server.Thread()) - cpuBefore;
    }
    const double events = static_cast<double>(state.iterations()) * kEvents;
    state.SetItemsProcessed(static_cast<int64_t>(events));
    state.counters["events_per_s"] = benchmark::Counter(events, benchmark::Counter::kIsRate);
    state.counters["client_cpu_ms_per_1000"] = clientCpu * 1000.0 / (events / 1000.0);
}
BENCHMARK(BM_ReceiveThroughput)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_IdleConnectedResidentMemory(benchmark::State& state)
{
    QuietLog quiet;
    BenchServer server;
    const double before = ResidentKilobytes();
    Client client(server.Url(), std::make_shared<Engine::ManualClock>());
    if (!client.connected)
        return state.SkipWithError("the client did not connect");
    for (auto _ : state) {
        for (int frame = 0; frame < 60; ++frame)
            client.Frame();
    }
    state.counters["rss_kb"] = ResidentKilobytes();
    state.counters["rss_kb_added_by_client"] = ResidentKilobytes() - before;
}
BENCHMARK(BM_IdleConnectedResidentMemory)->Iterations(1);

// ---- Against the npm socket.io 4 server, beside its JavaScript client ---------------

std::filesystem::path NpmPeer()
{
    std::filesystem::path base;
    if (const char* dir = std::getenv("ZOREL_NPM_DIR"); dir && *dir)
        base = dir;
    else if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache)
        base = std::filesystem::path(cache) / "zorel" / "npm";
    else if (const char* home = std::getenv("HOME"))
        base = std::filesystem::path(home) / ".cache" / "zorel" / "npm";
    return base / "sio4" / "node_modules";
}

// A node script of bench/peers as a child process: JSON lines out, command
// lines in. Killed by its pid when it outlives its use.
class NodeScript {
public:
    NodeScript(const std::string& script, const std::vector<std::string>& args)
    {
        const auto modules = NpmPeer();
        if (!std::filesystem::exists(modules / "socket.io" / "package.json"))
            return;
        std::signal(SIGPIPE, SIG_IGN);
        int in[2];
        int out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::vector<std::string> argv = {"node", (std::filesystem::path(__FILE__).parent_path() / "peers" / script).string()};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> env = {"NODE_PATH=" + modules.string()};
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        auto pointers = [](std::vector<std::string>& v) {
            std::vector<char*> p;
            for (auto& s : v)
                p.push_back(s.data());
            p.push_back(nullptr);
            return p;
        };
        auto argp = pointers(argv);
        auto envp = pointers(env);
        if (posix_spawnp(&pid, "node", &actions, nullptr, argp.data(), envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        input = in[1];
        output = fdopen(out[0], "r");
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
        if (output)
            fclose(output);
    }

    NodeScript(const NodeScript&) = delete;
    NodeScript& operator=(const NodeScript&) = delete;

    bool Running() const { return pid > 0 && output; }

    // The next JSON object line (blocking); none at the end of the output.
    std::optional<boost::json::object> NextLine()
    {
        char* line = nullptr;
        size_t capacity = 0;
        std::optional<boost::json::object> result;
        while (!result && getline(&line, &capacity, output) > 0) {
            boost::json::error_code ec;
            auto value = boost::json::parse(line, ec);
            if (!ec && value.is_object())
                result = value.as_object();
        }
        free(line);
        return result;
    }

    void Send(const std::string& line)
    {
        const std::string text = line + "\n";
        if (write(input, text.data(), text.size()) < 0)
            return;
    }

private:
    pid_t pid = -1;
    int input = -1;
    FILE* output = nullptr;
};

// Both clients on one server: ours at 60 frames per second, the JavaScript
// client in its event loop. The server stamps each event with its epoch
// time in milliseconds; each client measures against the same wall clock.
void BM_EventLatencySocketIO4BesideJsClient(benchmark::State& state)
{
    QuietLog quiet;
    NodeScript server("latency_server.js", {});
    auto ready = server.Running() ? server.NextLine() : std::nullopt;
    if (!ready || !ready->contains("listening"))
        return state.SkipWithError("node or the npm socket.io 4 packages are missing");
    const std::string url = "ws://127.0.0.1:" + std::to_string(ready->at("listening").to_number<int>()) +
                            "/socket.io/?EIO=3&transport=websocket";
    NodeScript jsClient("js_client.js", {url.substr(0, url.find("/socket.io"))});

    Client client(url, std::make_shared<Engine::RealClock>());
    if (!client.connected)
        return state.SkipWithError("the client did not connect");
    std::vector<double> latencies;
    bool reported = false;
    client.socket->On("tick", [&latencies](const SocketIOEvent& event) {
        latencies.push_back(EpochMilliseconds() - event.data.at("t").to_number<double>());
    });
    client.socket->On("report", [&reported](const SocketIOEvent&) { reported = true; });

    for (auto _ : state) {
        // The server starts once both clients are in.
        server.Send(R"({"ticks":300,"gapMs":7,"clients":2})");
        Until([&] { return reported; }, [&] { client.Frame(60.0); }, 30s);
    }
    ReportLatency(state, latencies);
    auto js = jsClient.NextLine();
    if (js && js->contains("p50")) {
        state.counters["js_p50_ms"] = js->at("p50").to_number<double>();
        state.counters["js_p99_ms"] = js->at("p99").to_number<double>();
        state.counters["js_samples"] = js->at("count").to_number<double>();
    }
}
BENCHMARK(BM_EventLatencySocketIO4BesideJsClient)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
