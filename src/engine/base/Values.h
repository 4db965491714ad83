#pragma once
// Values as text: the "general number format" and locale-independent parsing.
// Every number the client writes as text or reads from outside goes through
// here, so that 70 stays "70", 0.1 stays "0.1" and "300abc" is not 300.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// The shortest decimal text that reads back to the same value: 70, 1234.5,
// 0.1, -3, no grouping, no exponent for ordinary magnitudes. NaN and
// infinities format as "NaN", "Infinity", "-Infinity".
std::string FormatGeneral(double value);
std::string FormatGeneral(float value);

// Whole numbers: surrounding spaces and a leading sign allowed; the rest of
// the text must be digits. Overflow is not a number.
std::optional<int32_t> ParseInt32(std::string_view text);
std::optional<int64_t> ParseInt64(std::string_view text);

// Decimal numbers in the "C" form (digits, one '.', optional exponent);
// surrounding spaces and a sign allowed; the whole text must be consumed.
std::optional<double> ParseDouble(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);

// "true" / "false" in any letter case, surrounding spaces allowed.
std::optional<bool> ParseBool(std::string_view text);

// Clamps a double into int32 range (NaN = 0) before conversion, so that a
// server's oversized amount can never be undefined behaviour.
int32_t ClampToInt32(double value);

std::string_view TrimSpaces(std::string_view text);
std::string ToLowerAscii(std::string_view text);

} // namespace Engine
