#pragma once
// A program a benchmark runs and measures as a whole process: started from
// an argument vector (no shell) with extra environment entries, its
// standard input and output on pipes, lines read with a bounded wait, its
// CPU time and resident memory read from /proc. It is killed and reaped
// when the object goes, by its own pid.

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace BenchProcess {

using Clock = std::chrono::steady_clock;

// Starts `argv` (looked up on PATH, no shell) with its standard input and
// output on pipes and the environment plus `extraEnv` ("NAME=value", each
// replacing an inherited entry of that name). The child's pid, or -1 with
// both ends -1.
inline pid_t SpawnPiped(std::vector<std::string> argv, const std::vector<std::string>& extraEnv, int& input,
                        int& output)
{
    input = output = -1;
    if (argv.empty())
        return -1;
    std::signal(SIGPIPE, SIG_IGN);
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0)
        return -1;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<std::string> env = extraEnv;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& extra : extraEnv)
            replaced = replaced || extra.rfind(name + "=", 0) == 0;
        if (!replaced)
            env.push_back(entry);
    }
    auto pointers = [](std::vector<std::string>& v) {
        std::vector<char*> p;
        for (auto& s : v)
            p.push_back(s.data());
        p.push_back(nullptr);
        return p;
    };
    auto argp = pointers(argv);
    auto envp = pointers(env);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, argp.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    input = in[1];
    output = out[0];
    return pid;
}

// User plus system CPU seconds of a process so far, from /proc.
inline double CpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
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

class Program {
public:
    Program(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {})
    {
        started = Clock::now();
        pid = SpawnPiped(argv, extraEnv, input, output);
        if (output >= 0)
            reader = std::thread([this] { ReadAll(); });
        else
            ended = true;
    }
    ~Program()
    {
        if (input >= 0)
            close(input);
        Kill();
        if (reader.joinable())
            reader.join();
        if (output >= 0)
            close(output);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Running() const { return pid > 0; }
    pid_t Pid() const { return pid; }
    Clock::time_point Started() const { return started; }

    void WriteLine(const std::string& line)
    {
        const std::string text = line + "\n";
        if (input >= 0 && write(input, text.data(), text.size()) < 0)
            return;
    }

    // The next line within `seconds`; nothing on time-out or end of output.
    // Lines are read all along by a thread of this object, so the program
    // never waits on a full pipe while it is being measured.
    std::optional<std::string> ReadLine(double seconds)
    {
        auto line = ReadTimedLine(seconds);
        if (!line)
            return std::nullopt;
        return std::move(line->second);
    }
    // The same, with when the line arrived.
    std::optional<std::pair<Clock::time_point, std::string>> ReadTimedLine(double seconds)
    {
        std::unique_lock lock(mutex);
        const auto end =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        if (!arrived.wait_until(lock, end, [this] { return !lines.empty() || ended; }) || lines.empty())
            return std::nullopt;
        auto line = std::move(lines.front());
        lines.pop_front();
        return line;
    }

    // Drops the lines read so far (what came before a measurement).
    void Skip()
    {
        std::lock_guard lock(mutex);
        lines.clear();
    }

    // Reads lines until one contains `fragment`; it, or nothing in time.
    std::optional<std::string> WaitForLine(const std::string& fragment, double seconds)
    {
        const auto end =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        while (Clock::now() < end) {
            auto line = ReadLine(std::chrono::duration<double>(end - Clock::now()).count());
            if (!line)
                return std::nullopt;
            if (line->find(fragment) != std::string::npos)
                return line;
        }
        return std::nullopt;
    }

    // User plus system CPU seconds so far.
    double CpuSeconds() const { return BenchProcess::CpuSeconds(pid); }

    // Resident memory now, and the most it has had, in megabytes.
    double ResidentMb() const { return StatusMb("VmRSS:"); }
    double PeakResidentMb() const { return StatusMb("VmHWM:"); }

    // Asks it to end (the control channel's quit, or end of input), then
    // SIGKILL after `seconds`.
    void Quit(double seconds = 10)
    {
        WriteLine(R"({"do":"quit"})");
        if (input >= 0) {
            close(input);
            input = -1;
        }
        const auto end =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        while (pid > 0 && Clock::now() < end) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Kill();
    }

    void Kill()
    {
        if (pid <= 0)
            return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

private:
    void ReadAll()
    {
        std::string partial;
        char buffer[65536];
        for (;;) {
            const ssize_t n = read(output, buffer, sizeof buffer);
            if (n <= 0)
                break;
            const auto now = Clock::now();
            partial.append(buffer, static_cast<size_t>(n));
            std::lock_guard lock(mutex);
            for (auto newline = partial.find('\n'); newline != std::string::npos; newline = partial.find('\n')) {
                lines.emplace_back(now, partial.substr(0, newline));
                partial.erase(0, newline + 1);
            }
            arrived.notify_all();
        }
        std::lock_guard lock(mutex);
        ended = true;
        arrived.notify_all();
    }

    double StatusMb(const char* key) const
    {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind(key, 0) == 0)
                return std::stod(line.substr(std::strlen(key))) / 1024.0;
        }
        return 0.0;
    }

    pid_t pid = -1;
    int input = -1;
    int output = -1;
    Clock::time_point started;
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::pair<Clock::time_point, std::string>> lines;
    bool ended = false;
    std::thread reader;
};

} // namespace BenchProcess
