// Reference backend measurements (Google Benchmark):
//
//   BM_PlaceBets        bets accepted per second by the store (one committed
//                       transaction each, WAL).
//   BM_Broadcast/S/N    one event broadcast to N open game connections of
//                       server S (0 = this backend, 1 = a node socket.io@4
//                       server with allowEIO3 doing the same): the time until
//                       the last client has it (manual time), latency p50 and
//                       p99 over every receipt, and the server's resident
//                       memory per connection.
//
// Both servers run as child processes (this binary with --serve-zorel, and
// node), so their memory is their own and the clients live here. Our
// clients connect as the backend's demo player, with the socket URL (and so
// the credential) that its listening line gives. Times are
// CLOCK_MONOTONIC, shared by every process of the machine. Nothing here
// asserts a speed.

#include "backend/Backend.h"
#include "backend/Database.h"
#include "backend/PlayerStore.h"
#include "backend/RoundStore.h"

#include "engine/json/Json.h"

#include "engine/net/AsioDiagnostics.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/json/array.hpp>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

constexpr int kBroadcasts = 20;
constexpr auto kWaitLimit = 60s;

int64_t MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::filesystem::path ScratchFolder(const std::string& name)
{
    auto path = std::filesystem::temp_directory_path() / ("zorel-bench-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

// ---- Server children ---------------------------------------------------------------

// A child process with its standard input and output on pipes.
class Child {
public:
    Child(const std::string& program, std::vector<std::string> args)
    {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input = in[1];
        output = out[0];
    }
    ~Child()
    {
        if (input >= 0)
            ::close(input);
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        if (output >= 0)
            ::close(output);
    }

    bool Running() const { return pid > 0; }
    void Say(const std::string& line) const
    {
        const std::string text = line + "\n";
        if (::write(input, text.data(), text.size()) < 0)
            std::perror("write to server");
    }
    // The first line printed, within 30 s.
    std::string Line() const
    {
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{output, POLLIN, 0};
            if (::poll(&ready, 1, 1000) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(output, buffer, sizeof buffer);
            if (n <= 0)
                break;
            text.append(buffer, static_cast<size_t>(n));
        }
        return text.substr(0, text.find('\n'));
    }
    // Resident memory in bytes.
    int64_t Rss() const
    {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string key;
        while (status >> key) {
            if (key == "VmRSS:") {
                int64_t kib = 0;
                status >> kib;
                return kib * 1024;
            }
            status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        }
        return 0;
    }

private:
    pid_t pid = -1;
    int input = -1;
    int output = -1;
};

const char* const kNodeServer = R"js(
const { Server } = require(process.argv[2]);
const http = require('http');
const server = http.createServer();
const io = new Server(server, { allowEIO3: true, transports: ['websocket'], perMessageDeflate: false,
                                pingInterval: 25000, pingTimeout: 60000 });
server.listen(0, '127.0.0.1', () => console.log(JSON.stringify({ port: server.address().port })));
let count = 0;
const lines = require('readline').createInterface({ input: process.stdin });
lines.on('line', (line) => {
  if (line === 'broadcast') io.emit('bench', { t: process.hrtime.bigint().toString(), i: count++ });
});
lines.on('close', () => process.exit(0));
)js";

std::string NodeModule()
{
    const char* dir = std::getenv("ZOREL_NPM_DIR");
    const char* home = std::getenv("HOME");
    const std::string base = dir ? dir : std::string(home ? home : "") + "/.cache/zorel/npm";
    return base + "/sio4/node_modules/socket.io";
}

constexpr const char* kGameTarget = "/socket.io/?EIO=3&transport=websocket";

// The server of kind `kind` (0 ours, 1 node), its game port and the target
// its clients upgrade at; no child when it cannot run here.
std::unique_ptr<Child> StartServer(int kind, uint16_t& port, std::string& target, std::string& why)
{
    std::unique_ptr<Child> child;
    if (kind == 0) {
        child = std::make_unique<Child>("/proc/self/exe", std::vector<std::string>{"--serve-zorel", ScratchFolder("zorel").string()});
    } else {
        if (!std::filesystem::exists(NodeModule())) {
            why = "socket.io@4 is not installed (./run test installs it)";
            return nullptr;
        }
        const auto script = ScratchFolder("node") / "server.js";
        std::ofstream(script) << kNodeServer;
        child = std::make_unique<Child>("node", std::vector<std::string>{script.string(), NodeModule()});
    }
    const auto line = child->Line();
    auto parsed = Engine::Json::Parse(line);
    if (!child->Running() || !parsed || !parsed->is_object()) {
        why = "the server did not start: " + line;
        return nullptr;
    }
    if (kind == 0) {
        const std::string game(parsed->at("listening").at("game").as_string());
        port = static_cast<uint16_t>(std::stoi(game.substr(game.rfind(':') + 1)));
        const std::string socketUrl(parsed->at("listening").at("demo").at("socketUrl").as_string());
        target = socketUrl.substr(socketUrl.find("/socket.io/"));
    } else {
        port = static_cast<uint16_t>(parsed->at("port").as_int64());
        target = kGameTarget;
    }
    return child;
}

// ---- Clients -------------------------------------------------------------------

struct Tally {
    std::mutex mutex;
    std::condition_variable changed;
    int open = 0;
    int failed = 0;
    std::vector<int> received = std::vector<int>(kBroadcasts, 0);

    void Add(int& counter)
    {
        std::lock_guard lock(mutex);
        ++counter;
        changed.notify_all();
    }
    template <class Pred>
    bool Wait(Pred pred)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, kWaitLimit, pred);
    }
};

// An Engine.IO revision 3 client that pings like the game client and notes
// when each "bench" event arrives.
class Client : public std::enable_shared_from_this<Client> {
public:
    Client(net::io_context& ioc, Tally& tally_) : ws(net::make_strand(ioc)), ping(ws.get_executor()), tally(tally_) {}

    void Start(uint16_t port, const std::string& target)
    {
        beast::get_lowest_layer(ws).expires_after(60s);
        beast::get_lowest_layer(ws).async_connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port),
                                                  [self = shared_from_this(), port, target](beast::error_code ec) {
                                                      if (ec)
                                                          return self->Fail();
                                                      beast::error_code ignored;
                                                      beast::get_lowest_layer(self->ws).socket().set_option(tcp::no_delay(true), ignored);
                                                      beast::get_lowest_layer(self->ws).expires_never();
                                                      self->ws.async_handshake("127.0.0.1:" + std::to_string(port),
                                                                               target,
                                                                               [self](beast::error_code e) {
                                                                                   if (e)
                                                                                       return self->Fail();
                                                                                   self->ws.text(true);
                                                                                   self->Read();
                                                                                   self->Ping();
                                                                               });
                                                  });
    }
    void Stop()
    {
        net::post(ws.get_executor(), [self = shared_from_this()] {
            self->ping.cancel();
            beast::error_code ignored;
            beast::get_lowest_layer(self->ws).socket().close(ignored);
        });
    }

    // Latencies of the receipts, in ns; read once the clients have stopped.
    std::vector<std::pair<int, int64_t>> latencies;

private:
    void Read()
    {
        ws.async_read(buffer, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec)
                return;
            self->OnFrame(beast::buffers_to_string(self->buffer.data()));
            self->buffer.consume(self->buffer.size());
            self->Read();
        });
    }

    void OnFrame(const std::string& frame)
    {
        const int64_t now = MonotonicNs();
        if (frame == "40" && !counted) {
            counted = true;
            return tally.Add(tally.open);
        }
        if (frame.rfind("42[\"bench\"", 0) != 0)
            return;
        auto arguments = Engine::Json::Parse(std::string_view(frame).substr(2));
        if (!arguments || !arguments->is_array() || arguments->as_array().size() < 2)
            return;
        try {
            const auto& payload = arguments->as_array()[1].as_object();
            const int index = static_cast<int>(payload.at("i").as_int64());
            if (index < 0 || index >= kBroadcasts)
                return;
            latencies.emplace_back(index, now - std::stoll(std::string(payload.at("t").as_string())));
            tally.Add(tally.received[static_cast<size_t>(index)]);
        } catch (const std::exception&) {
            // Not a frame of this benchmark: a handler must not throw.
        }
    }

    // Engine.IO 3: the client pings; both servers drop a silent client.
    void Ping()
    {
        ping.expires_after(20s);
        ping.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec)
                return;
            auto frame = std::make_shared<std::string>("2");
            self->ws.async_write(net::buffer(*frame), [self, frame](beast::error_code, size_t) { self->Ping(); });
        });
    }

    void Fail()
    {
        std::lock_guard lock(tally.mutex);
        ++tally.failed;
        tally.changed.notify_all();
    }

    websocket::stream<beast::tcp_stream> ws;
    net::steady_timer ping;
    beast::flat_buffer buffer;
    Tally& tally;
    bool counted = false;
};

int64_t Percentile(std::vector<int64_t> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

void BM_Broadcast(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    uint16_t port = 0;
    std::string target;
    std::string why;
    auto server = StartServer(kind, port, target, why);
    if (!server) {
        state.SkipWithError(why.c_str());
        return;
    }
    const int64_t idleRss = server->Rss();

    net::io_context ioc;
    auto work = net::make_work_guard(ioc);
    Tally tally;
    std::vector<std::shared_ptr<Client>> clients;
    for (int i = 0; i < count; ++i) {
        clients.push_back(std::make_shared<Client>(ioc, tally));
        clients.back()->Start(port, target);
    }
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&ioc] { ioc.run(); });
    const bool connected = tally.Wait([&] { return tally.open + tally.failed >= count; });
    const int64_t loadedRss = server->Rss();

    int sent = 0;
    std::vector<int64_t> fanOut;
    for (auto _ : state) {
        if (!connected || tally.failed > 0 || sent >= kBroadcasts) {
            state.SkipWithError("not every client is connected");
            break;
        }
        const int index = sent++;
        const int64_t start = MonotonicNs();
        server->Say("broadcast");
        tally.Wait([&] { return tally.received[static_cast<size_t>(index)] >= count; });
        const int64_t end = MonotonicNs();
        fanOut.push_back(end - start);
        state.SetIterationTime(static_cast<double>(end - start) / 1e9);
    }
    for (auto& client : clients)
        client->Stop();
    work.reset();
    for (auto& thread : threads)
        thread.join();

    std::vector<int64_t> all;
    for (const auto& client : clients) {
        for (const auto& [index, latency] : client->latencies)
            all.push_back(latency);
    }
    state.counters["clients"] = tally.open;
    state.counters["p50_ms"] = static_cast<double>(Percentile(all, 0.50)) / 1e6;
    state.counters["p99_ms"] = static_cast<double>(Percentile(all, 0.99)) / 1e6;
    state.counters["last_p50_ms"] = static_cast<double>(Percentile(fanOut, 0.50)) / 1e6;
    state.counters["KiB_per_conn"] = count > 0 ? static_cast<double>(loadedRss - idleRss) / 1024.0 / count : 0;
    state.SetLabel(kind == 0 ? "zorel backend" : "node socket.io@4");
}

void BM_PlaceBets(benchmark::State& state)
{
    const auto folder = ScratchFolder("bets");
    auto database = Backend::Database::Open((folder / "zorel.db").string());
    if (!database) {
        state.SkipWithError("no database");
        return;
    }
    Backend::PlayerStore players(*database);
    Backend::RoundStore rounds(*database);
    const int64_t player = players.Ensure("bench", "Bench", INT64_C(1) << 40, 0)->id;
    int64_t round = 0;
    for (auto _ : state) {
        // A new round each time, so every call writes a fresh bet row.
        auto outcome = rounds.PlaceBets("4", ++round, player, {10, 0, 0, 0, 0, 0, 0, 10}, 0);
        benchmark::DoNotOptimize(outcome);
    }
    state.counters["bets_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    std::filesystem::remove_all(folder);
}

// ---- The zorel server child ------------------------------------------------

int ServeZorel(const std::string& dataDir)
{
    std::signal(SIGPIPE, SIG_IGN);
    Backend::BackendOptions options;
    options.gamePort = options.balancePort = options.accountPort = options.webPort = 0;
    options.dataDir = dataDir;
    options.demoPlayer = "bench";
    std::string error;
    auto backend = Backend::Backend::Start(options, &error);
    if (!backend) {
        std::printf("{\"error\":\"%s\"}\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", backend->ListeningLine().c_str());
    std::fflush(stdout);
    int count = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line != "broadcast")
            continue;
        boost::json::object payload{{"t", std::to_string(MonotonicNs())}, {"i", count++}};
        backend->BroadcastToAll("bench", Engine::Json::Serialize(payload));
    }
    backend->Stop();
    std::filesystem::remove_all(dataDir);
    return 0;
}

} // namespace

BENCHMARK(BM_PlaceBets);
BENCHMARK(BM_Broadcast)
    ->ArgNames({"server", "clients"})
    ->Args({0, 1000})
    ->Args({1, 1000})
    ->Args({0, 10000})
    ->Args({1, 10000})
    ->Iterations(kBroadcasts)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--serve-zorel")
        return ServeZorel(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
