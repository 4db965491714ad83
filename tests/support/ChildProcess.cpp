/*
 * Starts a program with fork and execve and talks to it through two pipes, one per direction.
 * Output is collected in a buffer from which ReadLine cuts whole lines; WaitForLine is built on it
 * and so shares its record of lines. Wait reaps the program and keeps the exit status, which Kill
 * and later calls of Wait consult. The timed calls fix a deadline on the steady clock once, so
 * interruptions and retries do not lengthen the wait.
 */
#include "support/ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace TestSupport {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative time-out as waiting without end.
int RemainingMs(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                           bool captureStderr)
{
    // A write to a program that already exited must fail, not end the test.
    ::signal(SIGPIPE, SIG_IGN);
    int toChild[2] = {-1, -1};
    int fromChild[2] = {-1, -1};
    // Close-on-exec keeps these descriptors out of the started program; a stray copy of a write
    // end would hold back the end of input. The copies dup2 makes below do not carry that flag.
    if (argv.empty() || pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
        return;

    // Everything the child needs is built before fork: only async-signal-safe
    // calls may run between fork and exec.
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e)
        envStrings.emplace_back(*e);
    envStrings.insert(envStrings.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args)
        argp.push_back(a.data());
    argp.push_back(nullptr);

    pid = fork();
    if (pid == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        if (captureStderr)
            dup2(fromChild[1], STDERR_FILENO);
        // execve does not search PATH, so argv[0] must be a usable path. If it fails, _exit ends
        // the child without running the test's exit handlers, and Wait reports 127.
        execve(argp[0], argp.data(), envp.data());
        _exit(127);
    }
    // The parent drops the child's ends; while it held the output's write end, ReadLine could
    // never see the end.
    close(toChild[0]);
    close(fromChild[1]);
    inFd = toChild[1];
    outFd = fromChild[0];
    if (pid < 0) {
        close(inFd);
        close(outFd);
        inFd = outFd = -1;
    }
}

ChildProcess::~ChildProcess()
{
    Kill();
    CloseInput();
    if (outFd >= 0)
        close(outFd);
}

bool ChildProcess::WriteLine(const std::string& line)
{
    if (inFd < 0)
        return false;
    std::string data = line + "\n";
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(inFd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

void ChildProcess::CloseInput()
{
    if (inFd >= 0)
        close(inFd);
    inFd = -1;
}

std::optional<std::string> ChildProcess::ReadLine(double seconds)
{
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
        // Buffered lines come first, so one chunk holding several lines serves several calls
        // without another read.
        auto newline = buffer.find('\n');
        if (newline != std::string::npos) {
            std::string line = buffer.substr(0, newline);
            buffer.erase(0, newline + 1);
            lines.push_back(line);
            return line;
        }
        if (outEnded || outFd < 0)
            return std::nullopt;
        pollfd pfd{outFd, POLLIN, 0};
        int ready = poll(&pfd, 1, RemainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        char chunk[4096];
        ssize_t n = read(outFd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // End of file and a read error both end the output for good; the next turn of the loop
            // returns nothing.
            outEnded = true;
            continue;
        }
        buffer.append(chunk, static_cast<size_t>(n));
    }
}

std::optional<std::string> ChildProcess::WaitForLine(const std::string& fragment, double seconds)
{
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < deadline) {
        // Only the time still left is passed on, so many lines without a match cannot stretch the
        // total.
        auto line = ReadLine(std::chrono::duration<double>(deadline - Clock::now()).count());
        if (!line)
            return std::nullopt;
        if (line->find(fragment) != std::string::npos)
            return line;
    }
    return std::nullopt;
}

std::optional<int> ChildProcess::Wait(double seconds)
{
    // A process can be reaped only once, so a known status is returned without asking again.
    if (status || pid <= 0)
        return status;
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
        int raw = 0;
        pid_t done = waitpid(pid, &raw, WNOHANG);
        if (done == pid) {
            // For example, death by SIGKILL (9) gives 137.
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            return status;
        }
        // Tested after waitpid, so even a wait of zero seconds checks once.
        if (Clock::now() >= deadline)
            return std::nullopt;
        // Polling a child's exit has no descriptor to wait on; a short nap
        // between checks keeps the loop cheap.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void ChildProcess::Kill()
{
    // After reaping, the system may reuse the process id, and a signal could hit another program.
    if (pid <= 0 || status)
        return;
    kill(pid, SIGKILL);
    Wait(10.0);
}

} // namespace TestSupport
