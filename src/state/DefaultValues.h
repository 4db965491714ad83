#pragma once
// Reading a stored setting text with a fallback text: when the stored text
// is empty the fallback is used instead, then converted. A chosen text that
// does not convert throws ParseError. Pure; any thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "state/ParseError.h"
#include "state/TextConversion.h"

namespace DravenuPlugin {

class DefaultValues {
public:
    // `oldValue` unless it is empty, then `defaultValue`.
    static std::string String(std::string_view oldValue, std::string_view defaultValue);
    static int32_t Int(std::string_view oldValue, std::string_view defaultValue);
    static float Float(std::string_view oldValue, std::string_view defaultValue);
    static double Double(std::string_view oldValue, std::string_view defaultValue);
    // Any letter case: "True" and "true" both read as true.
    static bool Bool(std::string_view oldValue, std::string_view defaultValue);

    // `oldValue` read as T (an enumeration reads its value's name), or
    // `defaultValue` when `oldValue` is empty.
    template <typename T>
    static T Custom(std::string_view oldValue, T defaultValue)
    {
        if (oldValue.empty())
            return defaultValue;
        return Convert<T>(oldValue);
    }

    // `text` read as T; throws ParseError when it does not read.
    template <typename T>
    static T Convert(std::string_view text)
    {
        auto value = TextConversion<T>::Parse(text);
        if (!value)
            throw ParseError({}, std::string(text), TextConversion<T>::Name);
        return *value;
    }
};

} // namespace DravenuPlugin
