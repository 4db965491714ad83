#pragma once
// A program run by a test, with its standard input and output as pipes:
// lines are written to it and read back with a bounded wait, and the
// process is always ended (SIGKILL) and reaped when the object goes away.

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace TestSupport {

class ChildProcess {
public:
    // Starts `argv[0]` with `argv` (no shell) and extra `env` entries
    // ("NAME=value"). stderr goes to the test's own stderr unless
    // `captureStderr`, in which case it joins stdout.
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                 bool captureStderr = false);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid > 0; }
    pid_t Pid() const { return pid; }
    // Writes `line` and a newline to the program's stdin. False once closed.
    bool WriteLine(const std::string& line);
    // Closes the program's stdin (end of input).
    void CloseInput();
    // The next line of output within `seconds`; nothing on time-out or end.
    std::optional<std::string> ReadLine(double seconds);
    // Reads lines until one contains `fragment` (returned) or time runs out;
    // every line read is kept in Lines().
    std::optional<std::string> WaitForLine(const std::string& fragment, double seconds);
    const std::vector<std::string>& Lines() const { return lines; }
    // Waits up to `seconds` for the program to exit; its exit status, or
    // nothing while it still runs. A signal death is 128 + signal.
    std::optional<int> Wait(double seconds);
    // SIGKILL and reap (no-op once exited).
    void Kill();

private:
    pid_t pid = -1;
    int inFd = -1;
    int outFd = -1;
    std::string buffer;
    bool outEnded = false;
    std::optional<int> status;
    std::vector<std::string> lines;
};

} // namespace TestSupport
