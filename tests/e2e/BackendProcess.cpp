/*
 * Runs the backend as a child process and gives tests two views of it: its HTTP balance service
 * and its SQLite store. Construction builds the command line, starts the child and waits for one
 * JSON line with its addresses; if that fails, no endpoints are set and Ready stays false. Balance
 * needs those endpoints, while the round queries need only the data folder and so also work after
 * the child has been killed. For a restart, the ports in use are read from the endpoints and
 * passed to a second instance.
 */
#include "e2e/BackendProcess.h"

#include <charconv>
#include <chrono>
#include <exception>
#include <filesystem>
#include <thread>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <boost/json.hpp>

#include "e2e/LoopbackHttp.h"

namespace E2e {

namespace {

// Turns the listening line into endpoints. The five addresses are required, and one that is
// missing or not a string rejects the line; the demo part is optional.
std::optional<BackendEndpoints> ParseListening(const std::string& line)
{
    // With an error code, malformed text is reported instead of thrown. It leaves top null, and
    // the null passes down the chain to the single check on where.
    boost::system::error_code ec;
    auto value = boost::json::parse(line, ec);
    const auto* top = ec ? nullptr : value.if_object();
    const auto* listening = top ? top->if_contains("listening") : nullptr;
    const auto* where = listening ? listening->if_object() : nullptr;
    if (!where)
        return std::nullopt;
    auto text = [where](const char* key) -> std::optional<std::string> {
        const auto* member = where->if_contains(key);
        if (!member || !member->is_string())
            return std::nullopt;
        return std::string(member->get_string());
    };
    auto game = text("game"), balance = text("balance"), account = text("account"), web = text("web"), ca = text("ca");
    if (!game || !balance || !account || !web || !ca)
        return std::nullopt;
    BackendEndpoints endpoints{*game, *balance, *account, *web, *ca, {}, {}};
    const auto* demo = where->if_contains("demo");
    if (demo && demo->is_object()) {
        const auto& extras = demo->get_object();
        // User id and socket URL are taken as a pair: if either is unusable, both stay empty.
        if (extras.contains("userId") && extras.at("userId").is_string() && extras.contains("socketUrl") &&
            extras.at("socketUrl").is_string()) {
            endpoints.demoUserId = std::string(extras.at("userId").get_string());
            endpoints.demoSocketUrl = std::string(extras.at("socketUrl").get_string());
        }
    }
    return endpoints;
}

} // namespace

uint16_t PortOf(const std::string& url)
{
    const size_t scheme = url.find("://");
    const size_t colon = url.find(':', scheme == std::string::npos ? 0 : scheme + 3);
    if (colon == std::string::npos)
        return 0;
    unsigned port = 0;
    auto [end, ec] = std::from_chars(url.data() + colon + 1, url.data() + url.size(), port);
    (void)end;
    // A missing number, an overflow or a value above 65535, such as 70000, gives 0 rather than a
    // truncated port.
    return ec == std::errc() && port <= 65535 ? static_cast<uint16_t>(port) : 0;
}

// With no slash after the host, find gives npos and the length runs past the end, which substr
// cuts to the rest of the string.
std::string HostOf(const std::string& url)
{
    const size_t scheme = url.find("://");
    const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    return url.substr(start, url.find('/', start) - start);
}

std::vector<std::string> Orphanless(std::vector<std::string> args)
{
    // setpriv execs the program in place (same pid), after asking the kernel
    // to kill it when the test process dies, so no server outlives a crashed
    // or interrupted test run.
    static const bool haveSetpriv = std::filesystem::exists("/usr/bin/setpriv");
    // Without setpriv the arguments are returned unchanged, and a child then relies on the
    // destructor alone to be killed. The lookup is static, so it is made once per process.
    if (haveSetpriv)
        args.insert(args.begin(), {"/usr/bin/setpriv", "--pdeathsig", "KILL"});
    return args;
}

// The settings are copied first, since later queries and a restart need them. Failure does not
// throw: a child that did not start, a time-out and an unusable line all end with empty endpoints,
// so callers check Ready.
BackendProcess::BackendProcess(const BackendSettings& backendSettings, double seconds) : settings(backendSettings)
{
    std::vector<std::string> args = {
        ZOREL_BINARY,
        "backend",
        "--data-dir",
        settings.dataDir,
        "--seed",
        std::to_string(settings.seed),
        "--betting-seconds",
        std::to_string(settings.bettingSeconds),
        "--draw-seconds",
        std::to_string(settings.drawSeconds),
        "--pause-seconds",
        std::to_string(settings.pauseSeconds),
        "--demo-player",
        settings.demoPlayer,
        "--game-port",
        std::to_string(settings.gamePort),
        "--balance-port",
        std::to_string(settings.balancePort),
        "--account-port",
        std::to_string(settings.accountPort),
        "--web-port",
        std::to_string(settings.webPort),
    };
    // The option is left out altogether when empty, so an ordinary run never mentions it.
    if (!settings.tamperDraw.empty())
        args.insert(args.end(), {"--test-tamper-draw", settings.tamperDraw});
    process = std::make_unique<TestSupport::ChildProcess>(Orphanless(std::move(args)));
    if (!process->Started())
        return;
    if (auto line = process->WaitForLine(R"({"listening":)", seconds))
        endpoints = ParseListening(*line);
}

// Ports given as 0 are replaced by the ones the first run was assigned, so clients can reconnect
// to the same addresses. If the first run never became ready, the requested ports are kept.
BackendSettings BackendProcess::SamePlaceSettings() const
{
    BackendSettings again = settings;
    if (endpoints) {
        again.gamePort = PortOf(endpoints->game);
        again.balancePort = PortOf(endpoints->balance);
        again.accountPort = PortOf(endpoints->account);
        again.webPort = PortOf(endpoints->web);
    }
    return again;
}

// Reads the balance from the reply to a login request, so asking performs a login as well.
std::optional<int64_t> BackendProcess::Balance(const std::string& userId) const
{
    if (!endpoints)
        return std::nullopt;
    auto answer = PostForm(endpoints->balance + "/auth/login", "userId=" + userId);
    if (!answer || answer->status != 200)
        return std::nullopt;
    auto json = answer->Json();
    const auto* top = json.if_object();
    const auto* result = top ? top->if_contains("result") : nullptr;
    const auto* coins = result && result->is_object() ? result->get_object().if_contains("currentBalance") : nullptr;
    if (!coins)
        return std::nullopt;
    // Boost.JSON may hold an integer as signed or unsigned, and both are accepted; a fraction or a
    // string gives nothing.
    if (coins->is_int64())
        return coins->get_int64();
    if (coins->is_uint64())
        return static_cast<int64_t>(coins->get_uint64());
    return std::nullopt;
}

std::optional<int64_t> BackendProcess::StartedRound(const std::string& gameId) const
{
    try {
        // Read-only beside the backend's own connection: its store is in WAL
        // mode, so this reader never blocks a writer.
        SQLite::Database db(settings.dataDir + "/zorel.db", SQLite::OPEN_READONLY);
        SQLite::Statement query(db, "SELECT last_round FROM game_state WHERE game_id = ?");
        query.bind(1, gameId);
        // No row means that the room has no stored state yet.
        if (!query.executeStep())
            return std::nullopt;
        return query.getColumn(0).getInt64();
    } catch (const std::exception&) {
        // A database file or table that does not exist yet throws. Reporting that as no round lets
        // WaitForRound keep polling while the backend starts up.
        return std::nullopt;
    }
}

bool BackendProcess::WaitForRound(int64_t round, double seconds, const std::string& gameId) const
{
    using Clock = std::chrono::steady_clock;
    // The cast turns fractional seconds into clock ticks, and the steady clock keeps the wait
    // unaffected by changes to the system time.
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
        // An unknown round counts as 0, so waiting for round 1 continues until the store shows
        // one.
        if (StartedRound(gameId).value_or(0) >= round)
            return true;
        // Checked after the store is read, so even a wait of 0 seconds looks once.
        if (Clock::now() >= deadline)
            return false;
        // The store is the only view of the rounds here; a short poll keeps
        // the answer within a frame or two of the round's start.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace E2e
