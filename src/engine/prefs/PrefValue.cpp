/*
 * Derives a value's type tag from the variant slot it occupies, and turns a tag into its printed
 * name.
 */
#include "engine/prefs/PrefValue.h"

namespace Engine {

PrefType TypeOf(const PrefValue& value)
{
    if (std::holds_alternative<int32_t>(value))
        return PrefType::Int;
    if (std::holds_alternative<float>(value))
        return PrefType::Float;
    return PrefType::String;
}

std::string_view PrefTypeName(PrefType type)
{
    switch (type) {
    case PrefType::Int: return "int";
    case PrefType::Float: return "float";
    case PrefType::String: return "string";
    }
    // Reached only when a cast yields a tag outside the enumerators, such as 3.
    return "string";
}

} // namespace Engine
