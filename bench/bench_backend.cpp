// Reference backend measurements (Google Benchmark):
//
//   BM_PlaceBets        bets stored per second by the store, one committed
//                       transaction each (the path every bet took before the
//                       bet writer; the anchor of the writer's figures).
//   BM_BetWriter        the same bets through the bet writer from 4 threads:
//                       group commits with kept statements.
//   BM_BetBurst/kill    50,000 bets from 10,000 connections in the last second
//                       of a round (plus 200 sent after the close): how many
//                       of those sent in time were accepted and stored once,
//                       how many sent late were refused, the sustained rate,
//                       the reply p50/p99, and what 50 other connections saw
//                       meanwhile (ping round trips, the time-up broadcast).
//                       kill=1 kills the server with SIGKILL half-way through
//                       and counts acknowledged bets missing from its file.
//   BM_Broadcast/S/N    one event broadcast to N open game connections of
//                       server S (0 = this backend, 1 = a node socket.io@4
//                       server with allowEIO3 doing the same): the time until
//                       the last client has it (manual time), latency p50 and
//                       p99 over every receipt, and the server's resident
//                       memory per connection.
//
// Servers run as child processes (this binary with --serve-zorel, and node),
// so their memory and CPU are their own and the clients live here. Times are
// CLOCK_MONOTONIC, shared by every process of the machine. Every wait is
// bounded; a benchmark that times out says so instead of reporting a figure.
// Nothing here asserts a speed.

#include "engine/net/AsioDiagnostics.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/json/array.hpp>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BenchProcess.h"
#include "BenchSummary.h"
#include "backend/Backend.h"
#include "backend/BetWriter.h"
#include "backend/Database.h"
#include "backend/PlayerStore.h"
#include "backend/RoundStore.h"
#include "engine/json/Json.h"

extern char** environ;

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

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

int64_t Percentile(std::vector<int64_t> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

double Ms(int64_t ns) { return static_cast<double>(ns) / 1e6; }

// ---- Server children ---------------------------------------------------------------

// A child process with its standard input and output on pipes. Ends with
// the object: SIGTERM, then SIGKILL if it is still there after 10 s.
class Child {
public:
    Child(const std::string& program, std::vector<std::string> args)
    {
        args.insert(args.begin(), program);
        pid = BenchProcess::SpawnPiped(std::move(args), {}, input, output);
    }
    ~Child()
    {
        if (input >= 0)
            ::close(input);
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            const auto deadline = Steady::now() + 10s;
            while (::waitpid(pid, nullptr, WNOHANG) == 0) {
                if (Steady::now() > deadline) {
                    ::kill(pid, SIGKILL);
                    ::waitpid(pid, nullptr, 0);
                    break;
                }
                std::this_thread::sleep_for(10ms);
            }
        }
        if (output >= 0)
            ::close(output);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Running() const { return pid > 0; }
    pid_t Pid() const { return pid; }
    void Say(const std::string& line) const
    {
        const std::string text = line + "\n";
        if (::write(input, text.data(), text.size()) < 0)
            std::perror("write to server");
    }
    // The first line printed, within `limit`.
    std::string Line(std::chrono::seconds limit = 30s) const
    {
        std::string text;
        const auto deadline = Steady::now() + limit;
        while (text.find('\n') == std::string::npos && Steady::now() < deadline) {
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
    // SIGKILL now, as a crash would end it.
    void Kill()
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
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

uint16_t PortOfListening(const std::string& line)
{
    auto parsed = Engine::Json::Parse(line);
    if (!parsed || !parsed->is_object() || !parsed->as_object().contains("listening"))
        return 0;
    const std::string game(parsed->at("listening").at("game").as_string());
    const auto colon = game.rfind(':');
    return static_cast<uint16_t>(std::stoi(game.substr(colon + 1)));
}

// The server of kind `kind` (0 ours, 1 node) and its game port; no child
// when it cannot run here. `extra` goes to our server's command line.
std::unique_ptr<Child> StartServer(int kind, uint16_t& port, std::string& why, const std::filesystem::path& data,
                                   std::vector<std::string> extra = {})
{
    std::unique_ptr<Child> child;
    if (kind == 0) {
        extra.insert(extra.begin(), {"--serve-zorel", data.string()});
        child = std::make_unique<Child>("/proc/self/exe", extra);
    } else {
        if (!std::filesystem::exists(NodeModule())) {
            why = "socket.io@4 is not installed (./run test installs it)";
            return nullptr;
        }
        const auto script = data / "server.js";
        std::ofstream(script) << kNodeServer;
        child = std::make_unique<Child>("node", std::vector<std::string>{script.string(), NodeModule()});
    }
    const auto line = child->Line(120s);
    if (kind == 0) {
        port = PortOfListening(line);
    } else {
        auto parsed = Engine::Json::Parse(line);
        port = parsed && parsed->is_object() && parsed->as_object().contains("port")
                   ? static_cast<uint16_t>(parsed->at("port").as_int64())
                   : 0;
    }
    if (!child->Running() || port == 0) {
        why = "the server did not start: " + line;
        return nullptr;
    }
    return child;
}

// ---- Client threads --------------------------------------------------------------

// The clients' I/O threads. Finish lets them end once their work is done,
// within a bound: a handler that keeps re-arming can never hang the run.
class IoThreads {
public:
    explicit IoThreads(int count)
    {
        for (int i = 0; i < count; ++i) {
            threads.emplace_back([this] {
                ioc.run();
                std::lock_guard lock(mutex);
                ++finished;
                ended.notify_all();
            });
        }
    }
    ~IoThreads() { Finish(1s); }
    IoThreads(const IoThreads&) = delete;
    IoThreads& operator=(const IoThreads&) = delete;

    // False when the threads had to be stopped at the bound.
    bool Finish(std::chrono::seconds limit)
    {
        work.reset();
        bool clean = true;
        {
            std::unique_lock lock(mutex);
            clean = ended.wait_for(lock, limit, [this] { return finished == threads.size(); });
        }
        ioc.stop();
        for (auto& thread : threads) {
            if (thread.joinable())
                thread.join();
        }
        return clean;
    }

    net::io_context ioc;

private:
    net::executor_work_guard<net::io_context::executor_type> work = net::make_work_guard(ioc);
    std::mutex mutex;
    std::condition_variable ended;
    size_t finished = 0;
    std::vector<std::thread> threads;
};

// An Engine.IO revision 3 client: connects, reads every frame into
// OnFrame, queues writes (one at a time on the wire), pings like the game
// client, and stops cleanly: no handler re-arms after an error or a stop.
class WsClient : public std::enable_shared_from_this<WsClient> {
public:
    explicit WsClient(net::io_context& ioc) : ws(net::make_strand(ioc)), pinger(ws.get_executor()) {}
    virtual ~WsClient() = default;

    void Start(uint16_t port)
    {
        beast::get_lowest_layer(ws).expires_after(60s);
        beast::get_lowest_layer(ws).async_connect(
            tcp::endpoint(net::ip::make_address("127.0.0.1"), port),
            [self = shared_from_this(), port](beast::error_code ec) { self->OnConnect(ec, port); });
    }
    void Stop()
    {
        net::post(ws.get_executor(), [self = shared_from_this()] { self->Shut(); });
    }
    // Queues one text frame. Any thread.
    void Send(std::string text)
    {
        net::post(ws.get_executor(),
                  [self = shared_from_this(), text = std::move(text)]() mutable { self->Enqueue(std::move(text)); });
    }

protected:
    virtual void OnOpen() {}
    virtual void OnFrame(const std::string& frame, int64_t nowNs) = 0;
    virtual void OnFail() {}
    bool Stopped() const { return stopped; }
    // Strand only.
    void Enqueue(std::string text)
    {
        if (stopped)
            return;
        outbox.push_back(std::move(text));
        if (outbox.size() == 1)
            WriteNext();
    }
    net::any_io_executor Executor() { return ws.get_executor(); }

private:
    void OnConnect(beast::error_code ec, uint16_t port)
    {
        if (ec)
            return Fail();
        beast::error_code ignored;
        beast::get_lowest_layer(ws).socket().set_option(tcp::no_delay(true), ignored);
        beast::get_lowest_layer(ws).expires_never();
        ws.async_handshake("127.0.0.1:" + std::to_string(port), "/socket.io/?EIO=3&transport=websocket",
                           [self = shared_from_this()](beast::error_code e) {
                               if (e)
                                   return self->Fail();
                               self->ws.text(true);
                               self->Read();
                               self->Ping();
                               self->OnOpen();
                           });
    }
    void Read()
    {
        ws.async_read(buffer, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec)
                return self->Shut();
            const int64_t now = MonotonicNs();
            self->OnFrame(beast::buffers_to_string(self->buffer.data()), now);
            self->buffer.consume(self->buffer.size());
            self->Read();
        });
    }
    void WriteNext()
    {
        ws.async_write(net::buffer(outbox.front()), [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec)
                return self->Shut();
            self->outbox.pop_front();
            if (!self->outbox.empty() && !self->stopped)
                self->WriteNext();
        });
    }
    // Engine.IO 3: the client pings; both servers drop a silent client.
    void Ping()
    {
        pinger.expires_after(20s);
        pinger.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec || self->stopped)
                return;
            self->Enqueue("2");
            self->Ping();
        });
    }
    void Fail()
    {
        if (!stopped)
            OnFail();
        Shut();
    }
    void Shut()
    {
        if (stopped)
            return;
        stopped = true;
        pinger.cancel();
        beast::error_code ignored;
        beast::get_lowest_layer(ws).socket().close(ignored);
    }

    websocket::stream<beast::tcp_stream> ws;
    net::steady_timer pinger;
    beast::flat_buffer buffer;
    std::deque<std::string> outbox;
    bool stopped = false;
};

// The name and payload of an event frame "42[...]".
std::optional<std::pair<std::string, boost::json::value>> EventOf(const std::string& frame)
{
    if (frame.rfind("42[", 0) != 0)
        return std::nullopt;
    auto arguments = Engine::Json::Parse(std::string_view(frame).substr(2));
    if (!arguments || !arguments->is_array() || arguments->as_array().empty() || !arguments->as_array()[0].is_string())
        return std::nullopt;
    auto& array = arguments->as_array();
    return std::make_pair(std::string(array[0].as_string()), array.size() > 1 ? array[1] : boost::json::value());
}

// ---- Broadcast -----------------------------------------------------------------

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
    bool Wait(Pred pred, std::chrono::seconds limit = kWaitLimit)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, pred);
    }
};

// Notes when each "bench" event arrives.
class BroadcastClient final : public WsClient {
public:
    BroadcastClient(net::io_context& ioc, Tally& tally_) : WsClient(ioc), tally(tally_) {}

    // Latencies of the receipts, in ns; read once the threads have ended.
    std::vector<int64_t> latencies;

private:
    void OnFrame(const std::string& frame, int64_t now) override
    {
        if (frame == "40" && !counted) {
            counted = true;
            return tally.Add(tally.open);
        }
        auto event = EventOf(frame);
        if (!event || event->first != "bench" || !event->second.is_object())
            return;
        try {
            const auto& payload = event->second.as_object();
            const int index = static_cast<int>(payload.at("i").as_int64());
            if (index < 0 || index >= kBroadcasts)
                return;
            latencies.push_back(now - std::stoll(std::string(payload.at("t").as_string())));
            tally.Add(tally.received[static_cast<size_t>(index)]);
        } catch (const std::exception&) {
            // Not a frame of this benchmark: a handler must not throw.
        }
    }
    void OnFail() override { tally.Add(tally.failed); }

    Tally& tally;
    bool counted = false;
};

void BM_Broadcast(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    const auto data = ScratchFolder(kind == 0 ? "broadcast-zorel" : "broadcast-node");
    uint16_t port = 0;
    std::string why;
    auto server = StartServer(kind, port, why, data);
    if (!server) {
        state.SkipWithError(why.c_str());
        return;
    }
    const int64_t idleRss = server->Rss();

    Tally tally;
    // Before the clients, so that it goes after them: their sockets belong
    // to its context.
    IoThreads io(2);
    std::vector<std::shared_ptr<BroadcastClient>> clients;
    for (int i = 0; i < count; ++i) {
        clients.push_back(std::make_shared<BroadcastClient>(io.ioc, tally));
        clients.back()->Start(port);
    }
    const bool connected = tally.Wait([&] { return tally.open + tally.failed >= count; });
    const int64_t loadedRss = server->Rss();

    int sent = 0;
    std::vector<int64_t> fanOut;
    std::string problem;
    for (auto _ : state) {
        if (!connected || tally.failed > 0) {
            problem = "not every client connected";
            break;
        }
        if (sent >= kBroadcasts) {
            problem = "more iterations than broadcasts";
            break;
        }
        const int index = sent++;
        const int64_t start = MonotonicNs();
        server->Say("broadcast");
        if (!tally.Wait([&] { return tally.received[static_cast<size_t>(index)] >= count; })) {
            problem = "a broadcast did not reach every client within 60 s";
            break;
        }
        const int64_t end = MonotonicNs();
        fanOut.push_back(end - start);
        state.SetIterationTime(static_cast<double>(end - start) / 1e9);
    }
    for (auto& client : clients)
        client->Stop();
    if (!io.Finish(10s) && problem.empty())
        problem = "the clients did not stop within 10 s";
    server.reset();
    std::filesystem::remove_all(data);
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }

    std::vector<int64_t> all;
    for (const auto& client : clients)
        all.insert(all.end(), client->latencies.begin(), client->latencies.end());
    state.counters["clients"] = tally.open;
    state.counters["p50_ms"] = Ms(Percentile(all, 0.50));
    state.counters["p99_ms"] = Ms(Percentile(all, 0.99));
    state.counters["last_p50_ms"] = Ms(Percentile(fanOut, 0.50));
    state.counters["KiB_per_conn"] = count > 0 ? static_cast<double>(loadedRss - idleRss) / 1024.0 / count : 0;
    state.SetLabel(kind == 0 ? "zorel backend" : "node socket.io@4");

    // The summary pairs ours with node's of the same size, measured just
    // before (node runs second, so ours is kept until then).
    static std::map<int, std::pair<double, double>> ours;
    const double fan = Ms(Percentile(fanOut, 0.50));
    const double kib = count > 0 ? static_cast<double>(loadedRss - idleRss) / 1024.0 / count : 0;
    if (kind == 0) {
        ours[count] = {fan, kib};
    } else if (ours.count(count)) {
        const std::string n = std::to_string(count / 1000) + "k";
        BenchSummary::Row("broadcast to " + n + " connections, last receipt p50", "ms", ours[count].first, fan,
                          "node socket.io 4", "at most node's");
        BenchSummary::Row("server memory per connection (" + n + ")", "KiB", ours[count].second, kib,
                          "node socket.io 4", "at most node's");
    }
}

// ---- Store throughput ---------------------------------------------------------------

// Bets per second of the old path, for the writer's rows of the summary.
double& OnePerTransactionRate()
{
    static double rate = 0;
    return rate;
}

// The old path's rate when it ran in this run.
std::optional<double> OldPathRate()
{
    return OnePerTransactionRate() > 0 ? std::optional<double>(OnePerTransactionRate()) : std::nullopt;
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
    const auto start = Steady::now();
    for (auto _ : state) {
        // A new round each time, so every call writes a fresh bet row.
        auto outcome = rounds.PlaceBets("4", ++round, player, {10, 0, 0, 0, 0, 0, 0, 10}, 0);
        benchmark::DoNotOptimize(outcome);
    }
    const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
    const double rate = seconds > 0 ? static_cast<double>(state.iterations()) / seconds : 0;
    state.counters["bets_per_s"] = rate;
    OnePerTransactionRate() = rate;
    std::filesystem::remove_all(folder);
}

// Bets of 1,000 players from 4 threads through the bet writer; the rate is
// bets stored and answered per second of wall time.
void BM_BetWriter(benchmark::State& state)
{
    const auto folder = ScratchFolder("writer");
    auto database = Backend::Database::Open((folder / "zorel.db").string());
    if (!database) {
        state.SkipWithError("no database");
        return;
    }
    Backend::PlayerStore players(*database);
    constexpr int kPlayers = 1000;
    constexpr int kThreads = 4;
    constexpr int kRounds = 10;
    std::vector<int64_t> ids;
    for (int i = 0; i < kPlayers; ++i)
        ids.push_back(players.Ensure("w" + std::to_string(i), "Writer", INT64_C(1) << 40, 0)->id);
    Backend::BetWriter writer(*database);
    writer.Start();
    std::atomic<int64_t> answered{0};
    int64_t round = 0;
    double stored = 0;
    double seconds = 0;
    for (auto _ : state) {
        ++round;
        const auto start = Steady::now();
        std::vector<std::thread> senders;
        for (int t = 0; t < kThreads; ++t) {
            senders.emplace_back([&, t] {
                for (int r = 1; r <= kRounds; ++r) {
                    for (int p = t; p < kPlayers; p += kThreads) {
                        writer.Place(
                            Backend::PlacedBet{
                                "4", round, ids[static_cast<size_t>(p)], {10 * r, 0, 0, 0, 0, 0, 0, 0}, 0},
                            [&answered](const Backend::BetOutcome&) { ++answered; });
                    }
                }
            });
        }
        for (auto& sender : senders)
            sender.join();
        writer.Flush();
        seconds += std::chrono::duration<double>(Steady::now() - start).count();
        stored += kPlayers * kRounds;
    }
    writer.Stop();
    const auto counts = writer.Stored();
    const double rate = seconds > 0 ? stored / seconds : 0;
    state.counters["bets_per_s"] = rate;
    state.counters["bets_per_commit"] =
        counts.batches ? static_cast<double>(counts.bets) / static_cast<double>(counts.batches) : 0;
    state.counters["largest_batch"] = static_cast<double>(counts.largestBatch);
    state.counters["answered"] = static_cast<double>(answered.load());
    BenchSummary::Row("bets stored per second, store only (4 threads)", "bets/s", rate, OldPathRate(),
                      "one transaction per bet", ">= 40000");
    std::filesystem::remove_all(folder);
}

// ---- The bet burst ----------------------------------------------------------------

constexpr int kBurstBettors = 10000;
constexpr int kBurstBetsEach = 5;
// Every 50th bettor also sends one bet after the close.
constexpr int kLateEvery = 50;
constexpr int kBurstObservers = 50;
constexpr int kBurstBettingSeconds = 4;
// Bets within this of the estimated close are counted as neither in time
// nor late: the estimate is the first receipt of the round's start, which
// trails the server's clock by a fraction of a millisecond.
constexpr int64_t kCloseMarginNs = 5'000'000;

struct BurstTally {
    std::mutex mutex;
    std::condition_variable changed;
    int registered = 0;
    int failed = 0;
    int64_t replies = 0;
    int64_t acceptedInTime = 0;
    // The first receipt of a round start after the run began.
    int64_t roundStartNs = 0;
    int64_t round = 0;
    bool armed = false;

    void Bump(int& counter)
    {
        std::lock_guard lock(mutex);
        ++counter;
        changed.notify_all();
    }
    template <class Pred>
    bool Wait(Pred pred, std::chrono::seconds limit)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, pred);
    }
};

struct SentBet {
    // When the plan had it go out, and when it did: a busy machine makes
    // the benchmark's own clients late too.
    int64_t plannedNs = 0;
    int64_t sentNs = 0;
    int64_t replyNs = 0;
    int status = 0;
    std::array<int64_t, 8> totals{};
};

// A player (or, as an observer, a watcher) of room "4". A bettor sends its
// bets at the times it is given, each with its totals so far, and pairs
// each "OnBetsPlaced" answer with its bets in order. An observer pings
// every 10 ms while asked to and times each pong.
class BurstClient final : public WsClient {
public:
    BurstClient(net::io_context& ioc, BurstTally& tally_, std::string userId_)
        : WsClient(ioc), tally(tally_), userId(std::move(userId_))
    {}

    // Sends a bet at each of `times` (ascending). Any thread.
    void Schedule(std::vector<Steady::time_point> times, int64_t closeNs_)
    {
        net::post(Executor(), [self = Self(), times = std::move(times), closeNs_] {
            self->closeNs = closeNs_;
            for (size_t k = 0; k < times.size(); ++k) {
                self->PrepareBet(static_cast<int>(k), times[k]);
                auto timer = std::make_shared<net::steady_timer>(self->Executor(), times[k]);
                timer->async_wait([self, timer, k](beast::error_code ec) {
                    if (!ec)
                        self->SendBet(k);
                });
            }
        });
    }
    // Pings every 10 ms until `until`. Any thread.
    void PingUntil(Steady::time_point until)
    {
        net::post(Executor(), [self = Self(), until] { self->NextPing(until); });
    }

    // Read once the threads have ended.
    std::vector<SentBet> bets;
    std::vector<std::string> frames;
    std::vector<int64_t> pongs;
    int64_t timeUpNs = 0;

private:
    std::shared_ptr<BurstClient> Self() { return std::static_pointer_cast<BurstClient>(shared_from_this()); }

    void OnFrame(const std::string& frame, int64_t now) override
    {
        if (frame == "40") {
            boost::json::object join{{"playerId", userId}, {"balance", "0"}, {"gameId", "4"}, {"userId", userId}};
            return Enqueue("42" + Engine::Json::Serialize(boost::json::array{"RegisterPlayer", join}));
        }
        if (frame == "3") {
            if (pingSentNs > 0)
                pongs.push_back(now - pingSentNs);
            pingSentNs = 0;
            return;
        }
        if (frame.rfind("42[\"OnBetsPlaced\"", 0) == 0)
            return OnReply(frame, now);
        if (frame.rfind("42[\"OnTimeUp\"", 0) == 0) {
            if (timeUpNs == 0 && closeNs > 0)
                timeUpNs = now;
            return;
        }
        if (frame.rfind("42[\"OnCurrentTimer\"", 0) == 0 && !registered) {
            registered = true;
            return tally.Bump(tally.registered);
        }
        if (frame.rfind("42[\"OnTimerStart\"", 0) == 0)
            return OnRoundStart(frame, now);
    }
    void OnFail() override { tally.Bump(tally.failed); }

    void OnRoundStart(const std::string& frame, int64_t now)
    {
        std::lock_guard lock(tally.mutex);
        if (!tally.armed || tally.roundStartNs != 0)
            return;
        auto event = EventOf(frame);
        if (!event || !event->second.is_object())
            return;
        tally.roundStartNs = now;
        tally.round = event->second.as_object().at("RoundCount").to_number<int64_t>();
        tally.changed.notify_all();
    }

    // The bet's frame is made ahead, so the send itself costs only the write.
    void PrepareBet(int k, Steady::time_point at)
    {
        SentBet bet;
        bet.totals = bets.empty() ? std::array<int64_t, 8>{} : bets.back().totals;
        bet.totals[static_cast<size_t>(k % 8)] += 10;
        bet.plannedNs =
            MonotonicNs() + std::chrono::duration_cast<std::chrono::nanoseconds>(at - Steady::now()).count();
        static constexpr const char* kKeys[] = {"carrot_total_bets", "papaya_total_bets", "cabbage_total_bets",
                                                "tomato_total_bets", "roll_total_bets",   "hotdog_total_bets",
                                                "pizza_total_bets",  "chicken_total_bets"};
        boost::json::object payload{{"userId", userId}, {"gameID", "4"}, {"storeId", "1"}};
        for (size_t i = 0; i < 8; ++i)
            payload[kKeys[i]] = bet.totals[i];
        bets.push_back(bet);
        frames.push_back("42" + Engine::Json::Serialize(boost::json::array{"OnBetsPlaced", payload}));
    }

    void SendBet(size_t k)
    {
        if (Stopped() || k >= bets.size())
            return;
        bets[k].sentNs = MonotonicNs();
        Enqueue(std::move(frames[k]));
    }

    void OnReply(const std::string& frame, int64_t now)
    {
        if (answered >= bets.size())
            return;
        SentBet& bet = bets[answered++];
        bet.replyNs = now;
        // {status, message, data: {status, ...}}: the inner status says it.
        static constexpr std::string_view kInner = "\"data\":{\"status\":";
        const auto data = frame.find(kInner);
        bet.status = data == std::string::npos ? -1 : std::atoi(frame.c_str() + data + kInner.size());
        std::lock_guard lock(tally.mutex);
        ++tally.replies;
        if (bet.status == 200 && bet.sentNs < closeNs - kCloseMarginNs)
            ++tally.acceptedInTime;
        tally.changed.notify_all();
    }

    void NextPing(Steady::time_point until)
    {
        if (Stopped() || Steady::now() >= until)
            return;
        if (pingSentNs == 0) {
            pingSentNs = MonotonicNs();
            Enqueue("2");
        }
        auto timer = std::make_shared<net::steady_timer>(Executor(), 10ms);
        timer->async_wait([self = Self(), timer, until](beast::error_code ec) {
            if (!ec)
                self->NextPing(until);
        });
    }

    BurstTally& tally;
    const std::string userId;
    bool registered = false;
    size_t answered = 0;
    int64_t closeNs = 0;
    int64_t pingSentNs = 0;
};

struct BurstFigures {
    int64_t inTimeSent = 0, inTimeAccepted = 0, inTimeRefused = 0, inTimeUnanswered = 0;
    int64_t lateSent = 0, lateAccepted = 0, ambiguous = 0;
    // Planned before the close, sent after it by the benchmark's clients.
    int64_t sentLateByUs = 0;
    // How long before the close the earliest refused bet was sent: the
    // server judges by when it read the frame, which trails the send by
    // the time the frame waits for a busy server.
    int64_t earliestRefusedNs = 0;
    std::vector<int64_t> sendLag;
    int64_t firstSendNs = INT64_MAX, lastInTimeReplyNs = 0;
    std::vector<int64_t> replyLatencies;
};

BurstFigures Tabulate(const std::vector<std::shared_ptr<BurstClient>>& bettors, int64_t closeNs)
{
    BurstFigures f;
    for (const auto& client : bettors) {
        for (const auto& bet : client->bets) {
            if (bet.sentNs == 0)
                continue;
            f.firstSendNs = std::min(f.firstSendNs, bet.sentNs);
            f.sendLag.push_back(bet.sentNs - bet.plannedNs);
            if (bet.plannedNs < closeNs - kCloseMarginNs && bet.sentNs > closeNs + kCloseMarginNs)
                ++f.sentLateByUs;
            if (bet.replyNs > 0)
                f.replyLatencies.push_back(bet.replyNs - bet.sentNs);
            if (bet.sentNs < closeNs - kCloseMarginNs) {
                ++f.inTimeSent;
                if (bet.replyNs == 0)
                    ++f.inTimeUnanswered;
                else if (bet.status == 200)
                    ++f.inTimeAccepted;
                else {
                    ++f.inTimeRefused;
                    f.earliestRefusedNs = std::max(f.earliestRefusedNs, closeNs - bet.sentNs);
                }
                if (bet.replyNs > 0)
                    f.lastInTimeReplyNs = std::max(f.lastInTimeReplyNs, bet.replyNs);
            } else if (bet.sentNs > closeNs + kCloseMarginNs) {
                ++f.lateSent;
                f.lateAccepted += bet.status == 200 ? 1 : 0;
            } else {
                ++f.ambiguous;
            }
        }
    }
    return f;
}

// Stored totals of `round` by user id, read from the server's file (a
// second connection: only committed rows).
std::map<std::string, std::array<int64_t, 8>> StoredTotals(const std::filesystem::path& file, int64_t round)
{
    std::map<std::string, std::array<int64_t, 8>> stored;
    SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
    db.setBusyTimeout(5000);
    SQLite::Statement query(db,
                            "SELECT p.user_key, b.carrot, b.papaya, b.cabbage, b.tomato, b.roll, b.hotdog, b.pizza, "
                            "b.chicken FROM bets b JOIN players p ON p.id = b.player_id "
                            "WHERE b.game_id = '4' AND b.round_no = ?");
    query.bind(1, round);
    while (query.executeStep()) {
        auto& totals = stored[query.getColumn(0).getString()];
        for (int i = 0; i < 8; ++i)
            totals[static_cast<size_t>(i)] = query.getColumn(1 + i).getInt64();
    }
    return stored;
}

// Bettors whose stored totals differ from what their answers say: with
// `exact`, the totals of the last accepted bet; otherwise (after a kill)
// at least those of every acknowledged bet.
int64_t StoredMismatches(const std::vector<std::shared_ptr<BurstClient>>& bettors, const std::vector<std::string>& ids,
                         const std::map<std::string, std::array<int64_t, 8>>& stored, bool exact)
{
    int64_t mismatches = 0;
    for (size_t i = 0; i < bettors.size(); ++i) {
        std::array<int64_t, 8> acknowledged{};
        for (const auto& bet : bettors[i]->bets) {
            if (bet.status == 200)
                acknowledged = bet.totals;
        }
        auto found = stored.find(ids[i]);
        const std::array<int64_t, 8> have = found == stored.end() ? std::array<int64_t, 8>{} : found->second;
        bool wrong = false;
        for (size_t item = 0; item < 8; ++item)
            wrong = wrong || (exact ? have[item] != acknowledged[item] : have[item] < acknowledged[item]);
        mismatches += wrong ? 1 : 0;
    }
    return mismatches;
}

void BM_BetBurst(benchmark::State& state)
{
    const bool kill = state.range(0) == 1;
    const auto data = ScratchFolder(kill ? "burst-kill" : "burst");
    uint16_t port = 0;
    std::string why;
    auto server = StartServer(0, port, why, data,
                              {"--players", std::to_string(kBurstBettors), "--betting",
                               std::to_string(kBurstBettingSeconds), "--draw", "2", "--pause", "1"});
    if (!server) {
        state.SkipWithError(why.c_str());
        return;
    }
    BurstTally tally;
    // Before the clients, so that it goes after them. Four threads: the
    // clients must not be what sets the pace.
    IoThreads io(4);
    std::vector<std::shared_ptr<BurstClient>> bettors;
    std::vector<std::shared_ptr<BurstClient>> observers;
    std::vector<std::string> ids;
    std::string problem;
    int64_t closeNs = 0;
    double serverCpu = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBurstBettors; ++i) {
            ids.push_back("b" + std::to_string(i));
            bettors.push_back(std::make_shared<BurstClient>(io.ioc, tally, ids.back()));
            bettors.back()->Start(port);
        }
        for (int i = 0; i < kBurstObservers; ++i) {
            observers.push_back(std::make_shared<BurstClient>(io.ioc, tally, "watch" + std::to_string(i)));
            observers.back()->Start(port);
        }
        const int everyone = kBurstBettors + kBurstObservers;
        if (!tally.Wait([&] { return tally.registered + tally.failed >= everyone; }, 180s) || tally.failed > 0) {
            problem = "not every client registered (" + std::to_string(tally.failed) + " failed)";
            break;
        }
        {
            std::lock_guard lock(tally.mutex);
            tally.armed = true;
        }
        if (!tally.Wait([&] { return tally.roundStartNs != 0; }, 30s)) {
            problem = "no round started";
            break;
        }
        // The plan: five bets per bettor at random times in the round's last
        // second, a sixth from every 50th one 20..220 ms after the close.
        const int64_t startNs = tally.roundStartNs;
        closeNs = startNs + int64_t{kBurstBettingSeconds} * 1'000'000'000;
        const auto startAt = Steady::now() - std::chrono::nanoseconds(MonotonicNs() - startNs);
        const auto closeAt = startAt + std::chrono::seconds(kBurstBettingSeconds);
        std::mt19937_64 random(42);
        std::uniform_int_distribution<int64_t> withinSecond(0, 999'999'999);
        std::uniform_int_distribution<int64_t> afterClose(20'000'000, 220'000'000);
        for (int i = 0; i < kBurstBettors; ++i) {
            std::vector<int64_t> offsets;
            for (int k = 0; k < kBurstBetsEach; ++k)
                offsets.push_back(withinSecond(random));
            std::sort(offsets.begin(), offsets.end());
            std::vector<Steady::time_point> times;
            for (int64_t offset : offsets)
                times.push_back(closeAt - 1s + std::chrono::nanoseconds(offset));
            if (i % kLateEvery == 0)
                times.push_back(closeAt + std::chrono::nanoseconds(afterClose(random)));
            bettors[static_cast<size_t>(i)]->Schedule(std::move(times), closeNs);
        }
        for (auto& observer : observers) {
            observer->Schedule({}, closeNs);
            observer->PingUntil(closeAt + 1500ms);
        }
        std::this_thread::sleep_until(closeAt - 1500ms);
        const double cpuBefore = BenchProcess::CpuSeconds(server->Pid());
        const int64_t expected = int64_t{kBurstBettors} * kBurstBetsEach + kBurstBettors / kLateEvery;
        if (kill) {
            // Half of the bets answered: the server dies as a crash ends it.
            tally.Wait([&] { return tally.acceptedInTime >= expected / 2; }, 60s);
            server->Kill();
        } else {
            if (!tally.Wait([&] { return tally.replies >= expected; }, 60s))
                problem = "not every bet was answered within 60 s";
            serverCpu = BenchProcess::CpuSeconds(server->Pid()) - cpuBefore;
        }
        std::this_thread::sleep_until(std::max(Steady::now(), closeAt + 1600ms));
    }
    for (auto& client : bettors)
        client->Stop();
    for (auto& client : observers)
        client->Stop();
    if (!io.Finish(20s) && problem.empty())
        problem = "the clients did not stop within 20 s";
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        server.reset();
        std::filesystem::remove_all(data);
        return;
    }

    const BurstFigures f = Tabulate(bettors, closeNs);
    int64_t mismatches = -1;
    try {
        mismatches = StoredMismatches(bettors, ids, StoredTotals(data / "zorel.db", tally.round), !kill);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot read the stored bets: %s\n", e.what());
    }
    server.reset();
    std::filesystem::remove_all(data);

    std::vector<int64_t> pongs;
    std::vector<int64_t> timeUps;
    for (const auto& observer : observers) {
        pongs.insert(pongs.end(), observer->pongs.begin(), observer->pongs.end());
        if (observer->timeUpNs > 0)
            timeUps.push_back(observer->timeUpNs - closeNs);
    }
    std::vector<int64_t> allTimeUps = timeUps;
    for (const auto& bettor : bettors) {
        if (bettor->timeUpNs > 0)
            allTimeUps.push_back(bettor->timeUpNs - closeNs);
    }
    const double rate =
        f.lastInTimeReplyNs > f.firstSendNs
            ? static_cast<double>(f.inTimeAccepted) / (static_cast<double>(f.lastInTimeReplyNs - f.firstSendNs) / 1e9)
            : 0;
    state.counters["in_time_sent"] = static_cast<double>(f.inTimeSent);
    state.counters["in_time_accepted"] = static_cast<double>(f.inTimeAccepted);
    state.counters["in_time_refused"] = static_cast<double>(f.inTimeRefused);
    state.counters["refused_sent_before_close_ms"] = Ms(f.earliestRefusedNs);
    state.counters["late_sent"] = static_cast<double>(f.lateSent);
    state.counters["late_accepted"] = static_cast<double>(f.lateAccepted);
    state.counters["near_close"] = static_cast<double>(f.ambiguous);
    state.counters["sent_late_by_bench"] = static_cast<double>(f.sentLateByUs);
    state.counters["bench_send_lag_p99_ms"] = Ms(Percentile(f.sendLag, 0.99));
    if (kill) {
        state.counters["acked_lost"] = static_cast<double>(mismatches);
        state.SetLabel("SIGKILL half-way");
        BenchSummary::Row("acknowledged bets lost to a kill -9 mid-burst", "players", static_cast<double>(mismatches),
                          std::nullopt, "", "0");
        return;
    }
    state.counters["unanswered"] = static_cast<double>(f.inTimeUnanswered);
    state.counters["stored_wrong"] = static_cast<double>(mismatches);
    state.counters["bets_per_s"] = rate;
    state.counters["reply_p50_ms"] = Ms(Percentile(f.replyLatencies, 0.50));
    state.counters["reply_p99_ms"] = Ms(Percentile(f.replyLatencies, 0.99));
    state.counters["pong_p50_ms"] = Ms(Percentile(pongs, 0.50));
    state.counters["pong_p99_ms"] = Ms(Percentile(pongs, 0.99));
    state.counters["pong_max_ms"] = Ms(Percentile(pongs, 1.0));
    state.counters["timeup_observer_p99_ms"] = Ms(Percentile(timeUps, 0.99));
    state.counters["timeup_all_max_ms"] = Ms(Percentile(allTimeUps, 1.0));
    state.counters["server_cpu_s"] = serverCpu;
    state.SetLabel("10k connections, 50k bets in the last second");
    BenchSummary::Row("burst: bets sent >5 ms before the close and refused", "bets",
                      static_cast<double>(f.inTimeRefused + f.inTimeUnanswered), static_cast<double>(f.inTimeSent),
                      "bets sent in time", "0");
    if (f.inTimeRefused > 0)
        BenchSummary::Row("burst: earliest refused bet, sent before the close by", "ms", Ms(f.earliestRefusedNs),
                          Ms(Percentile(f.replyLatencies, 0.99)), "bet reply p99",
                          "below the reply p99 (read in transit)");
    BenchSummary::Row("burst: bets sent after the close and accepted", "bets", static_cast<double>(f.lateAccepted),
                      static_cast<double>(f.lateSent), "bets sent late", "0");
    BenchSummary::Row("burst: players whose stored totals differ", "players", static_cast<double>(mismatches),
                      std::nullopt, "", "0");
    BenchSummary::Row("burst: sustained accepted bets per second", "bets/s", rate, OldPathRate(),
                      "one transaction per bet, store only", ">= 40000");
    BenchSummary::Row("burst: bet reply p99", "ms", Ms(Percentile(f.replyLatencies, 0.99)), std::nullopt, "",
                      "reported");
    BenchSummary::Row("burst: ping round trip p99 of other connections", "ms", Ms(Percentile(pongs, 0.99)),
                      std::nullopt, "", "reported");
    BenchSummary::Row("burst: time-up broadcast, last of 10k connections", "ms", Ms(Percentile(allTimeUps, 1.0)),
                      std::nullopt, "", "reported");
}

// ---- The zorel server child ------------------------------------------------

struct ServeOptions {
    std::string dataDir;
    int players = 0;
    double betting = 30;
    double draw = 8;
    double pause = 10;
};

std::optional<ServeOptions> ParseServe(int argc, char** argv)
{
    if (argc < 3 || std::string(argv[1]) != "--serve-zorel")
        return std::nullopt;
    ServeOptions options;
    options.dataDir = argv[2];
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const double value = std::atof(argv[i + 1]);
        if (flag == "--players")
            options.players = static_cast<int>(value);
        else if (flag == "--betting")
            options.betting = value;
        else if (flag == "--draw")
            options.draw = value;
        else if (flag == "--pause")
            options.pause = value;
    }
    return options;
}

int ServeZorel(const ServeOptions& serve)
{
    std::signal(SIGPIPE, SIG_IGN);
    if (serve.players > 0) {
        // The bettors exist before the server starts, each rich enough.
        auto database = Backend::Database::Open(serve.dataDir + "/zorel.db");
        if (!database)
            return 1;
        Backend::PlayerStore players(*database);
        for (int i = 0; i < serve.players; ++i)
            players.Ensure("b" + std::to_string(i), "Bettor " + std::to_string(i), 1'000'000, 0);
    }
    Backend::BackendOptions options;
    options.gamePort = options.balancePort = options.accountPort = options.webPort = 0;
    options.dataDir = serve.dataDir;
    options.bettingSeconds = serve.betting;
    options.drawSeconds = serve.draw;
    options.pauseSeconds = serve.pause;
    // The burst acts as thousands of players from one process, and the
    // broadcast's clients only watch: the benchmark server runs on loopback
    // in development mode, without socket credentials, so that it measures
    // the bet path and the fan-out rather than token minting.
    options.credentials = false;
    auto started = Backend::Backend::Start(options);
    if (!started) {
        std::printf("{\"error\":\"%s\"}\n", started.Error().c_str());
        return 1;
    }
    const auto backend = std::move(started.Value());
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
    return 0;
}

} // namespace

BENCHMARK(BM_PlaceBets)->MinTime(1.0);
BENCHMARK(BM_BetWriter)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BetBurst)->ArgName("kill")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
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
    if (auto serve = ParseServe(argc, argv))
        return ServeZorel(*serve);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
