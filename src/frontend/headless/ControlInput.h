#pragma once
// Reads control commands from a file descriptor (stdin) on a thread of its
// own and hands complete lines to the main thread. The thread polls with a
// short time-out so that it can be stopped and joined: a blocked read of
// stdin could not be woken.

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace Frontend {

class ControlInput {
public:
    explicit ControlInput(int fd = 0);
    ~ControlInput();
    ControlInput(const ControlInput&) = delete;
    ControlInput& operator=(const ControlInput&) = delete;

    // The next complete line, if one arrived. Main thread.
    std::optional<std::string> Next();
    // True once the input ended (end of file or a read error) and every line
    // before the end was taken.
    bool Ended();

private:
    void ReadLoop();

    int fd;
    std::mutex mutex;
    std::deque<std::string> lines;
    bool ended = false;
    std::atomic<bool> stopping{false};
    std::thread reader;
};

} // namespace Frontend
