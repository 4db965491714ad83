#pragma once
// A program the desktop front end hands work to (the system's URL opener,
// a file dialog). Started from an argument vector, never through a shell, so
// no text it is given can become a command. Its standard input is empty,
// its standard error discarded and its standard output either captured or
// discarded: the control channel owns our standard output. Main thread.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace Frontend {

class ExternalProgram {
public:
    enum class Output { Discard, Capture };
    // What happens to a program still running when its object goes away.
    enum class OnClose { Leave, Kill };

    // Starts argv[0], looked up in PATH, with `argv`. Null when argv is
    // empty or the program cannot be started (`error` says why).
    static std::unique_ptr<ExternalProgram> Start(const std::vector<std::string>& argv, Output output, OnClose onClose,
                                                  std::string* error = nullptr);
    // True when `name` is an executable file in PATH.
    static bool IsInstalled(const std::string& name);

    ~ExternalProgram();
    ExternalProgram(const ExternalProgram&) = delete;
    ExternalProgram& operator=(const ExternalProgram&) = delete;

    // Takes the output that arrived and checks, without blocking, whether
    // the program ended. True once it has ended and its output is complete.
    bool Poll();
    // The exit status once ended (128 + signal for a signal death).
    std::optional<int> ExitStatus() const { return status; }
    // Captured standard output so far.
    const std::string& output() const { return captured; }
    // The program's process id (reaped once ExitStatus() is set).
    pid_t pid() const { return child; }

private:
    ExternalProgram() = default;
    void ReadAvailable();

    pid_t child = -1;
    int outFd = -1;
    OnClose onClose = OnClose::Leave;
    std::optional<int> status;
    std::string captured;
};

} // namespace Frontend
