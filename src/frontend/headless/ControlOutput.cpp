/*
 * Wraps a value in a one-member object and writes it as one line; serializing happens before the
 * lock is taken, and JSON escapes keep embedded newlines from splitting the line.
 */
#include "frontend/headless/ControlOutput.h"

#include <boost/json.hpp>

namespace Frontend {

void ControlOutput::Write(std::string_view kind, const boost::json::value& value)
{
    boost::json::object line;
    line[kind] = value;
    WriteRaw(boost::json::serialize(line));
}

void ControlOutput::WriteRaw(std::string_view jsonLine)
{
    std::lock_guard lock(mutex);
    std::fwrite(jsonLine.data(), 1, jsonLine.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace Frontend
