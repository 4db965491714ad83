/*
 * Splits the bytes of a descriptor into lines on a reader thread and queues them for the thread
 * that calls Next. The mutex guards the queue and the ended flag; the unfinished last line stays
 * local to the reader.
 */
#include "frontend/headless/ControlInput.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

#include "engine/core/FrameWake.h"

namespace Frontend {

// The reader is the last member declared, so the mutex, queue and flags are ready before its
// thread starts.
ControlInput::ControlInput(int inputFd) : fd(inputFd), reader([this] { ReadLoop(); }) {}

ControlInput::~ControlInput()
{
    stopping = true;
    if (reader.joinable())
        reader.join();
}

std::optional<std::string> ControlInput::Next()
{
    std::lock_guard lock(mutex);
    if (lines.empty())
        return std::nullopt;
    auto line = std::move(lines.front());
    lines.pop_front();
    return line;
}

bool ControlInput::Ended()
{
    std::lock_guard lock(mutex);
    return ended && lines.empty();
}

void ControlInput::ReadLoop()
{
    std::string partial;
    char buffer[4096];
    while (!stopping) {
        pollfd p{fd, POLLIN, 0};
        // 50 ms bounds how long a stop waits for this thread.
        int ready = ::poll(&p, 1, 50);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            continue;
        // A failed poll takes the same path as a failed read and ends the input.
        auto n = ready > 0 ? ::read(fd, buffer, sizeof buffer) : -1;
        if (n < 0 && errno == EINTR)
            continue;
        std::lock_guard lock(mutex);
        if (n <= 0) {
            // A last line without a newline still counts.
            if (!partial.empty())
                lines.push_back(std::move(partial));
            ended = true;
            Engine::FrameWake::Wake();
            return;
        }
        partial.append(buffer, static_cast<size_t>(n));
        size_t start = 0;
        for (auto end = partial.find('\n'); end != std::string::npos; end = partial.find('\n', start)) {
            std::string line = partial.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty())
                lines.push_back(std::move(line));
            start = end + 1;
        }
        // After "a", a newline and "b", start is 2: "a" was queued and "b" waits for its newline.
        partial.erase(0, start);
        if (start > 0)
            Engine::FrameWake::Wake();
    }
}

} // namespace Frontend
