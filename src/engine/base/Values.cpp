/*
 * Converts numbers and booleans to and from text with std::to_chars and std::from_chars, which
 * ignore the locale. Both formatters share FormatShortest, and the four number parsers share
 * ParseNumber. Text that does not parse gives nullopt instead of an exception.
 */
#include "engine/base/Values.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

namespace Engine {

namespace {

template <typename T>
std::string FormatShortest(T value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    char buffer[64];
    // Fixed notation up to 1e15 keeps ordinary amounts free of exponents;
    // beyond that the shortest form is clearer than a run of zeros.
    auto magnitude = std::fabs(value);
    // Zero is singled out because it lies below 1e-5 yet should print as a plain "0". Otherwise
    // 1234.5 stays fixed, while 1e20 prints as "1e+20" and 0.000001 as "1e-06".
    auto format = (magnitude != 0 && (magnitude >= T(1e15) || magnitude < T(1e-5))) ? std::chars_format::general
                                                                                    : std::chars_format::fixed;
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    if (result.ec != std::errc())
        result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // Negative zero loses its sign here, so it reads back as plain zero.
    if (text == "-0")
        text = "0";
    return text;
}

bool IsSpace(char c)
{
    auto u = static_cast<unsigned char>(c);
    return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f' || u == '\v';
}

// Whole numbers in decimal, floating ones in fixed or exponent form; a
// leading '+' and surrounding spaces are allowed, nothing else around them.
template <typename T>
std::optional<T> ParseNumber(std::string_view text)
{
    text = TrimSpaces(text);
    // std::from_chars accepts a minus sign but no plus, so one plus is removed first; a second one
    // makes the parse fail.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    T value{};
    const char* last = text.data() + text.size();
    std::from_chars_result read{};
    // Only the floating-point overload takes a format, so the choice has to be made at compile
    // time.
    if constexpr (std::is_floating_point_v<T>)
        read = std::from_chars(text.data(), last, value, std::chars_format::general);
    else
        read = std::from_chars(text.data(), last, value);
    // "300abc" stops at the 'a', short of `last`, and is refused. 3000000000 read as int32 sets an
    // out-of-range error.
    if (read.ec != std::errc() || read.ptr != last)
        return std::nullopt;
    return value;
}

} // namespace

std::string FormatGeneral(double value) { return FormatShortest(value); }
std::string FormatGeneral(float value) { return FormatShortest(value); }

std::optional<int32_t> ParseInt32(std::string_view text) { return ParseNumber<int32_t>(text); }
std::optional<int64_t> ParseInt64(std::string_view text) { return ParseNumber<int64_t>(text); }
std::optional<double> ParseDouble(std::string_view text) { return ParseNumber<double>(text); }
std::optional<float> ParseFloat(std::string_view text) { return ParseNumber<float>(text); }

// " TRUE " gives true, while "1" and an empty text give nullopt.
std::optional<bool> ParseBool(std::string_view text)
{
    auto lowered = ToLowerAscii(TrimSpaces(text));
    if (lowered == "true")
        return true;
    if (lowered == "false")
        return false;
    return std::nullopt;
}

int32_t ClampToInt32(double value)
{
    // NaN fails both comparisons below and would reach the cast, so it is handled first.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    // The cast cuts toward zero: 2.9 becomes 2 and -2.9 becomes -2.
    return static_cast<int32_t>(value);
}

// The result is a view into the caller's text and is valid only as long as that text. A text of
// spaces alone gives an empty view.
std::string_view TrimSpaces(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string ToLowerAscii(std::string_view text)
{
    std::string out(text);
    for (auto& c : out) {
        auto u = static_cast<unsigned char>(c);
        // Only A to Z change, so the bytes of multi-byte UTF-8 characters pass through untouched.
        if (u >= 'A' && u <= 'Z')
            c = static_cast<char>(u - 'A' + 'a');
    }
    return out;
}

} // namespace Engine
