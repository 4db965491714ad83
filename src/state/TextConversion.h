#pragma once
// How the settings library reads a stored text as a typed value: one
// specialisation per type, locale-independent, the whole text or nothing.
// The enumerations specialise it next to their declarations.

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/base/Values.h"

namespace DravenuPlugin {

template <typename T>
struct TextConversion; // Name (for messages) and Parse(text) -> optional<T>

template <>
struct TextConversion<int32_t> {
    static constexpr std::string_view Name = "int";
    static std::optional<int32_t> Parse(std::string_view text) { return Engine::ParseInt32(text); }
};

template <>
struct TextConversion<float> {
    static constexpr std::string_view Name = "float";
    static std::optional<float> Parse(std::string_view text) { return Engine::ParseFloat(text); }
};

template <>
struct TextConversion<double> {
    static constexpr std::string_view Name = "double";
    static std::optional<double> Parse(std::string_view text) { return Engine::ParseDouble(text); }
};

// Any letter case: "True" and "true" both read as true.
template <>
struct TextConversion<bool> {
    static constexpr std::string_view Name = "bool";
    static std::optional<bool> Parse(std::string_view text) { return Engine::ParseBool(text); }
};

} // namespace DravenuPlugin
