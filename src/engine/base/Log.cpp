/*
 * Hands each log line to the sinks of one process-wide registry. Lines and changes to the list
 * take the same mutex, so a sink that logged would try to lock it a second time. Ids come from a
 * counter that only grows, and LogCapture uses its id to remove just its own sink.
 */
#include "engine/base/Log.h"

#include <cstdio>
#include <utility>

namespace Engine {

namespace {

struct Registry {
    std::mutex mutex;
    // Lines go to stderr until the sinks are changed. Added sinks are numbered from 1, so id 0
    // stays with this default.
    std::vector<std::pair<int, LogSink>> sinks{{0, Log::Stderr()}};
    int nextId = 1;
};

Registry& TheRegistry()
{
    // Built on first use, so code running during static initialisation can log too.
    static Registry registry;
    return registry;
}

} // namespace

void Log::Line(std::string_view text)
{
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    for (auto& [id, sink] : registry.sinks) {
        // AddSink and SetSinks accept an empty function, and calling one would throw.
        if (sink)
            sink(text);
    }
}

std::vector<LogSink> Log::SetSink(LogSink sink)
{
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    std::vector<LogSink> previous;
    for (auto& entry : registry.sinks)
        previous.push_back(std::move(entry.second));
    registry.sinks.clear();
    if (sink)
        registry.sinks.emplace_back(registry.nextId++, std::move(sink));
    return previous;
}

// Sinks put back here get new ids, so an id handed out by AddSink earlier no longer matches
// anything.
void Log::SetSinks(std::vector<LogSink> sinks)
{
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.sinks.clear();
    for (auto& sink : sinks)
        registry.sinks.emplace_back(registry.nextId++, std::move(sink));
}

int Log::AddSink(LogSink sink)
{
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    int id = registry.nextId++;
    registry.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id)
{
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    std::erase_if(registry.sinks, [id](const auto& entry) { return entry.first == id; });
}

LogSink Log::Stderr()
{
    return [](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    };
}

LogCapture::LogCapture()
{
    // The sink holds `this`, so the object must stay where it is. Its own mutex guards `lines`,
    // because readers do not take the registry's lock.
    sinkId = Log::AddSink([this](std::string_view line) {
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
    });
}

// RemoveSink waits for the registry's lock, so no line is still being delivered to this object
// once it returns.
LogCapture::~LogCapture() { Log::RemoveSink(sinkId); }

std::vector<std::string> LogCapture::Lines() const
{
    std::lock_guard lock(mutex);
    return lines;
}

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

size_t LogCapture::Count(std::string_view fragment) const
{
    std::lock_guard lock(mutex);
    size_t n = 0;
    for (const auto& line : lines) {
        if (line.find(fragment) != std::string::npos)
            ++n;
    }
    return n;
}

void LogCapture::Clear()
{
    std::lock_guard lock(mutex);
    lines.clear();
}

} // namespace Engine
