/*
 * Runs a node.js script as a child process and trades JSON lines with it over two pipes. Start
 * spawns the child, starts the reader thread and blocks until the "listening" line gives the port.
 * That thread parses the child's stdout into `lines` under the mutex and signals `arrived`, on
 * which WaitFor sleeps, while Send writes to the child's stdin on the caller's thread. The
 * destructor depends on its order: close stdin, reap the child, join the reader, then close the
 * output pipe.
 */
#include "net/support/NodePeer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include <boost/json/parse.hpp>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace SocketIO::Testing {

namespace {

using namespace std::chrono_literals;

// A variable that is set but empty counts as unset. With only XDG_CACHE_HOME=/c the result is
// /c/zorel/npm.
std::filesystem::path NpmFolder()
{
    if (const char* dir = std::getenv("ZOREL_NPM_DIR"); dir && *dir)
        return dir;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache)
        return std::filesystem::path(cache) / "zorel" / "npm";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "/") / ".cache" / "zorel" / "npm";
}

std::vector<std::string> Environment(const std::filesystem::path& modules, const std::vector<std::string>& extra)
{
    std::vector<std::string> env;
    // The inherited NODE_PATH is left out, so that the script resolves its packages from
    // `modules`; 10 is the length of "NODE_PATH=".
    for (char** entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, "NODE_PATH=", 10) != 0)
            env.emplace_back(*entry);
    }
    env.push_back("NODE_PATH=" + modules.string());
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// The pointers refer to the strings' own buffers, so `strings` must stay alive and unchanged until
// the spawn call returns. The closing null marks the end of the array for posix_spawnp.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (auto& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

NodePeer::Predicate Has(const char* key)
{
    // Captures the pointer, not the text: `key` must outlive the predicate, as a string literal
    // does.
    return [key](const NodePeer::Line& line) { return line.contains(key); };
}

std::unique_ptr<NodePeer> NodePeer::Start(const std::string& peer, const std::string& script,
                                          const std::vector<std::string>& env, std::string& whyNot)
{
    const auto modules = NpmFolder() / peer / "node_modules";
    if (!std::filesystem::exists(modules / "socket.io" / "package.json")) {
        whyNot = "npm package missing: " + (modules / "socket.io").string();
        return nullptr;
    }
    // A write to a server that died must fail, not end the test run.
    std::signal(SIGPIPE, SIG_IGN);

    // Close-on-exec keeps the parent's ends out of the child. If the child inherited the write end
    // of its own stdin, closing ours would never give it end of file. The dup2 copies on stdin and
    // stdout do not carry the flag.
    int toChild[2];
    int fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) {
        whyNot = std::string("pipe: ") + std::strerror(errno);
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);

    std::vector<std::string> args = {"node", std::string(ZOREL_SOURCE_DIR) + "/tests/net/peers/" + script};
    std::vector<std::string> environment = Environment(modules, env);
    auto argv = Pointers(args);
    auto envp = Pointers(environment);

    // From here on the object owns the pid and the pipes, so each early return below cleans up
    // through the destructor.
    std::unique_ptr<NodePeer> node(new NodePeer());
    const int spawned = ::posix_spawnp(&node->pid, "node", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    node->input = toChild[1];
    node->output = fromChild[0];
    // posix_spawnp returns the error number itself. The pid is unspecified after a failure, and -1
    // makes the destructor skip waiting and killing.
    if (spawned != 0) {
        node->pid = -1;
        whyNot = std::string("cannot start node: ") + std::strerror(spawned);
        return nullptr;
    }
    // The thread reads `output`, so it starts only after that is set.
    node->reader = std::thread([raw = node.get()] { raw->ReadOutput(); });

    auto ready = node->WaitFor(Has("listening"), 20s);
    if (!ready || !(*ready)["listening"].is_int64()) {
        whyNot = "the " + peer + " server did not start";
        return nullptr;
    }
    node->port = static_cast<uint16_t>((*ready)["listening"].as_int64());
    return node;
}

NodePeer::~NodePeer()
{
    if (input >= 0)
        ::close(input);
    if (pid > 0) {
        // Closing stdin ends the script; a server that hangs is killed.
        const auto end = std::chrono::steady_clock::now() + 2s;
        int status = 0;
        pid_t done = 0;
        while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(5ms);
        // Zero means the child is still running at the deadline; a pid means it is already reaped.
        if (done == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
    }
    // The reader ends when the child's exit closes the pipe's write end, so the join comes after
    // the reaping and before `output` is closed.
    if (reader.joinable())
        reader.join();
    if (output >= 0)
        ::close(output);
}

std::string NodePeer::Url() const
{
    return "ws://127.0.0.1:" + std::to_string(port) + "/socket.io/?EIO=3&transport=websocket";
}

void NodePeer::Send(const std::string& jsonLine)
{
    const std::string text = jsonLine + "\n";
    size_t written = 0;
    // A write may take only part of the text, so the rest is sent in further rounds. A failure is
    // not reported to the caller.
    while (written < text.size()) {
        const ssize_t n = ::write(input, text.data() + written, text.size() - written);
        if (n <= 0)
            return;
        written += static_cast<size_t>(n);
    }
}

void NodePeer::ReadOutput()
{
    // Holds an unfinished line between reads: after {"a":1}, a newline and {"b", the first object
    // is stored and {"b" waits for its remainder.
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(output, buffer, sizeof buffer);
        if (n <= 0)
            return;
        pending.append(buffer, static_cast<size_t>(n));
        size_t newline = 0;
        while ((newline = pending.find('\n')) != std::string::npos) {
            boost::json::error_code ec;
            auto value = boost::json::parse(pending.substr(0, newline), ec);
            pending.erase(0, newline + 1);
            // Other output, such as plain log text, is skipped and takes no index in `lines`.
            if (ec || !value.is_object())
                continue;
            {
                std::lock_guard lock(mutex);
                lines.push_back(std::move(value.as_object()));
            }
            arrived.notify_all();
        }
    }
}

std::optional<NodePeer::Line> NodePeer::WaitFor(const Predicate& predicate, std::chrono::milliseconds limit,
                                                size_t from)
{
    std::unique_lock lock(mutex);
    std::optional<Line> found;
    // The stored lines are checked before sleeping, so one that came earlier is found at once.
    // `predicate` runs with the mutex held and must not call Lines or Count.
    arrived.wait_for(lock, limit, [&] {
        for (size_t i = from; i < lines.size(); ++i) {
            if (predicate(lines[i])) {
                found = lines[i];
                return true;
            }
        }
        return false;
    });
    return found;
}

std::vector<NodePeer::Line> NodePeer::Lines() const
{
    std::lock_guard lock(mutex);
    return lines;
}

size_t NodePeer::Count(const Predicate& predicate) const
{
    std::lock_guard lock(mutex);
    size_t count = 0;
    for (const auto& line : lines)
        count += predicate(line) ? 1u : 0u;
    return count;
}

} // namespace SocketIO::Testing
