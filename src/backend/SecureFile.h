#pragma once
// Whole-file reads and atomic writes for the data folder: a write goes to a
// temporary file in the same folder, is flushed to disk and renamed over
// the target, so a crash leaves the old file or the new one, never half.

#include <optional>
#include <string>
#include <string_view>

namespace Backend::SecureFile {

// The file's bytes, or none when it cannot be read. Refuses files larger
// than `maxBytes`.
std::optional<std::string> Read(const std::string& path, size_t maxBytes = 16 * 1024 * 1024);
// Writes `data` atomically with mode 0644.
bool Write(const std::string& path, std::string_view data, std::string* error = nullptr);
// Writes `data` atomically with mode 0600 (keys).
bool WritePrivate(const std::string& path, std::string_view data, std::string* error = nullptr);
// Appends one line and flushes it to disk before returning.
bool AppendLine(const std::string& path, std::string_view line, std::string* error = nullptr);

} // namespace Backend::SecureFile
