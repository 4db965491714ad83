#pragma once
// Checks on text that comes from outside: names, e-mail addresses, amounts,
// payout details, ids. Every handler runs its fields through these before
// anything is stored. Pure; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Backend::Validation {

bool IsUtf8(std::string_view text);
// Valid UTF-8 of 1..maxBytes bytes, no control characters, not only spaces.
bool IsDisplayText(std::string_view text, size_t maxBytes);
// Lower-cased, trimmed address when `text` is a plausible e-mail address.
std::optional<std::string> NormalizeEmail(std::string_view text);
// Only the digits 0-9, between minLength and maxLength of them.
bool IsDigits(std::string_view text, size_t minLength, size_t maxLength);
// A whole number (surrounding spaces allowed) within [low, high].
std::optional<int64_t> ParseAmount(std::string_view text, int64_t low, int64_t high);
// name@handle: 2..256 of [A-Za-z0-9._-], then 2..64 letters.
bool IsUpiAddress(std::string_view text);
// Four letters, a zero, six letters or digits (upper case).
bool IsIfsc(std::string_view text);
// 1..64 of [A-Za-z0-9_-].
bool IsToken(std::string_view text, size_t maxLength = 64);
// Keeps the last `visible` characters and masks the rest with 'X'.
std::string Mask(std::string_view text, size_t visible);
// Outside text for a log line: at most `maxBytes` bytes, control characters
// (which could start a line of their own) replaced by '?'.
std::string Printable(std::string_view text, size_t maxBytes = 64);
// Text safe to put into HTML (&, <, >, ", ' escaped).
std::string EscapeHtml(std::string_view text);

} // namespace Backend::Validation
