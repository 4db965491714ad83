#pragma once
// The control channel's output: one JSON object per line on stdout. Log
// lines arrive from network threads too, so every write is one locked,
// flushed line.

#include <cstdio>
#include <mutex>
#include <string_view>

#include <boost/json/value.hpp>

namespace Frontend {

class ControlOutput {
public:
    explicit ControlOutput(std::FILE* out = stdout) : stream(out) {}

    // Writes `{"<kind>": value}` as one line. Any thread.
    void Write(std::string_view kind, const boost::json::value& value);
    // Writes a line that is already JSON text. Any thread.
    void WriteRaw(std::string_view jsonLine);

private:
    std::mutex mutex;
    std::FILE* stream;
};

} // namespace Frontend
