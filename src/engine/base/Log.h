#pragma once
// The client's log: plain text lines, no levels, no format beyond the text.
// Any thread may write; each line reaches every sink whole and in order.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// A sink receives one complete line at a time, without a trailing newline.
// Sinks are called under the log's lock: they must not log themselves.
using LogSink = std::function<void(std::string_view line)>;

class Log {
public:
    // Writes one line to every sink. Thread-safe.
    static void Line(std::string_view text);

    // Replaces every sink with `sink` (nullptr = drop lines). Returns the
    // previous sinks so a caller can restore them. Thread-safe.
    static std::vector<LogSink> SetSink(LogSink sink);
    static void SetSinks(std::vector<LogSink> sinks);
    // Adds a sink; returns an id for RemoveSink. Thread-safe.
    static int AddSink(LogSink sink);
    static void RemoveSink(int id);

    // The default sink: each line to stderr.
    static LogSink Stderr();
};

// Collects every line logged while it lives, in addition to the other
// sinks. For tests. Thread-safe.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const;
    // True when some line contains `fragment`.
    bool Contains(std::string_view fragment) const;
    // Number of lines that contain `fragment`.
    size_t Count(std::string_view fragment) const;
    void Clear();

private:
    mutable std::mutex mutex;
    std::vector<std::string> lines;
    int sinkId = -1;
};

} // namespace Engine
