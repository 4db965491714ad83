#pragma once
// The settings library's string store: every value goes in as text.
// Main thread only.

#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/base/Values.h"

class DatabaseScript {
public:
    // Deletes `key` first when `removeOldEntry` is true, so no value of
    // another type is left behind; then stores `value` as text.
    static void SetDataWithoutKey(std::string_view key, std::string_view value, bool removeOldEntry);
    static void SetDataWithoutKey(std::string_view key, const char* value, bool removeOldEntry)
    {
        SetDataWithoutKey(key, std::string_view(value != nullptr ? value : ""), removeOldEntry);
    }
    // Numbers are stored as decimal text (floats in the general number format).
    template <typename T>
    requires(std::integral<T> || std::floating_point<T>) &&
        (!std::same_as<T, bool>)static void SetDataWithoutKey(std::string_view key, T value, bool removeOldEntry)
    {
        SetDataWithoutKey(key, std::string_view(NumberText(value)), removeOldEntry);
    }

    // The stored text, or `defaultValue` when it is empty or absent.
    static std::string GetDataWithoutKey(std::string_view key, std::string_view defaultValue);
    // Deletes `key` only when it holds non-empty text; never fails.
    static void DeleteDataWithoutKey(std::string_view key) noexcept;
    // DeleteAll when `isSure`, otherwise nothing.
    static void ClearAllData(bool isSure);

private:
    template <typename T>
    static std::string NumberText(T value)
    {
        if constexpr (std::same_as<T, float> || std::same_as<T, double>)
            return Engine::FormatGeneral(value);
        else if constexpr (std::floating_point<T>)
            return Engine::FormatGeneral(static_cast<double>(value));
        else
            return std::to_string(value);
    }
};
