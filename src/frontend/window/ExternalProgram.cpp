/*
 * Starts a child process with posix_spawnp and follows it without blocking. Start sets up the
 * child's descriptors and keeps the read end of a pipe when output is captured. Repeated calls to
 * Poll drain that pipe and ask for the exit status until there is one. The destructor depends on
 * that status too, since it tells whether there is still a process to deal with.
 */
#include "frontend/window/ExternalProgram.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Frontend {

namespace {

// Frees the file actions on every way out of Start; not copyable, since two copies would destroy
// the same list.
class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions; }

private:
    posix_spawn_file_actions_t actions{};
};

int DecodeStatus(int raw)
{
    if (WIFEXITED(raw))
        return WEXITSTATUS(raw);
    // A death by signal 9 gives 137.
    if (WIFSIGNALED(raw))
        return 128 + WTERMSIG(raw);
    return -1;
}

} // namespace

std::unique_ptr<ExternalProgram> ExternalProgram::Start(const std::vector<std::string>& argv, Output output,
                                                        OnClose closing, std::string* error)
{
    if (argv.empty()) {
        if (error)
            *error = "no program given";
        return nullptr;
    }
    int pipeFds[2] = {-1, -1};
    if (output == Output::Capture && pipe2(pipeFds, O_CLOEXEC) != 0) {
        if (error)
            *error = std::strerror(errno);
        return nullptr;
    }

    // The child carries these out in the order they are added. Closing from 3 up has to come last,
    // or the pipe's write end would be gone before it is copied to descriptor 1.
    SpawnActions actions;
    posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
    if (output == Output::Capture)
        posix_spawn_file_actions_adddup2(actions.get(), pipeFds[1], 1);
    else
        posix_spawn_file_actions_addopen(actions.get(), 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(actions.get(), 2, "/dev/null", O_WRONLY, 0);
    // Our sockets and files are none of the program's business.
    posix_spawn_file_actions_addclosefrom_np(actions.get(), 3);

    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], actions.get(), nullptr, args.data(), environ);
    // While this process held a write end, reading would never reach the end of the output, so it
    // is closed whether or not the start worked.
    if (pipeFds[1] >= 0)
        close(pipeFds[1]);
    if (rc != 0) {
        if (pipeFds[0] >= 0)
            close(pipeFds[0]);
        if (error)
            *error = std::strerror(rc);
        return nullptr;
    }
    std::unique_ptr<ExternalProgram> program(new ExternalProgram());
    program->child = pid;
    program->outFd = pipeFds[0];
    program->onClose = closing;
    // An empty pipe must make read fail at once rather than wait, or Poll would stall the main
    // thread.
    if (program->outFd >= 0)
        fcntl(program->outFd, F_SETFL, fcntl(program->outFd, F_GETFL) | O_NONBLOCK);
    return program;
}

bool ExternalProgram::IsInstalled(const std::string& name)
{
    const char* path = std::getenv("PATH");
    if (!path || name.empty() || name.find('/') != std::string::npos)
        return false;
    std::string dirs = path;
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        struct stat info {};
        // Empty PATH entries are skipped, and directories are ruled out because they can pass the
        // X_OK test too.
        if (end > start && stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

ExternalProgram::~ExternalProgram()
{
    if (outFd >= 0)
        close(outFd);
    // A set status means the child is already reaped and its id may belong to another process by
    // now, so it must not be signalled.
    if (status || child <= 0)
        return;
    if (onClose == OnClose::Kill) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return;
    }
    // A program left running is reaped now if it already ended; otherwise
    // it outlives us and init reaps it.
    waitpid(child, nullptr, WNOHANG);
}

void ExternalProgram::ReadAvailable()
{
    if (outFd < 0)
        return;
    char buffer[4096];
    for (;;) {
        ssize_t got = read(outFd, buffer, sizeof buffer);
        // Past the limit the output is still read and dropped, so that a talkative program does
        // not hang on a full pipe.
        if (got > 0) {
            // A file dialog answers with one path; more than that is not an answer.
            if (captured.size() < 64 * 1024)
                captured.append(buffer, static_cast<size_t>(got));
            continue;
        }
        if (got == 0) {
            close(outFd);
            outFd = -1;
        }
        return;
    }
}

bool ExternalProgram::Poll()
{
    ReadAvailable();
    if (!status) {
        int raw = 0;
        // Gives 0 while the child runs. ECHILD means there is no such child left to wait for, so
        // its real status is lost and -1 is recorded.
        pid_t done = waitpid(child, &raw, WNOHANG);
        if (done == child)
            status = DecodeStatus(raw);
        else if (done < 0 && errno == ECHILD)
            status = -1;
    }
    if (!status)
        return false;
    // Whatever the pipe still holds was written before the exit; a pipe kept
    // open by a program it started is not waited for.
    ReadAvailable();
    if (outFd >= 0) {
        close(outFd);
        outFd = -1;
    }
    return true;
}

} // namespace Frontend
