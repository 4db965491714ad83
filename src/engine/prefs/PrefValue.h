#pragma once
// One stored preference: a key and its typed value. A key holds exactly one of
// the three slots, the one it was last written with.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace Engine {

enum class PrefType : uint8_t { Int = 0, Float = 1, String = 2 };

using PrefValue = std::variant<int32_t, float, std::string>;

// The type of the slot a value occupies.
PrefType TypeOf(const PrefValue& value);

// "int", "float" or "string": the names the state dump prints.
std::string_view PrefTypeName(PrefType type);

struct PrefEntry {
    std::string key;
    PrefValue value;

    PrefType Type() const { return TypeOf(value); }
    bool operator==(const PrefEntry&) const = default;
};

} // namespace Engine
