/*
 * Each typed read first picks one of two texts and then converts the pick, so stored text and
 * fallback go through the same parser.
 */
#include "state/DefaultValues.h"

namespace DravenuPlugin {

namespace {

// The result views one of the two arguments, so it must be used while they live.
std::string_view Choose(std::string_view oldValue, std::string_view defaultValue)
{
    return oldValue.empty() ? defaultValue : oldValue;
}

} // namespace

std::string DefaultValues::String(std::string_view oldValue, std::string_view defaultValue)
{
    return std::string(Choose(oldValue, defaultValue));
}

// Int("", "5") gives 5, but Int("abc", "5") throws: the fallback replaces empty text, not
// unreadable text.
int32_t DefaultValues::Int(std::string_view oldValue, std::string_view defaultValue)
{
    return Convert<int32_t>(Choose(oldValue, defaultValue));
}

float DefaultValues::Float(std::string_view oldValue, std::string_view defaultValue)
{
    return Convert<float>(Choose(oldValue, defaultValue));
}

double DefaultValues::Double(std::string_view oldValue, std::string_view defaultValue)
{
    return Convert<double>(Choose(oldValue, defaultValue));
}

bool DefaultValues::Bool(std::string_view oldValue, std::string_view defaultValue)
{
    // Reading ignores letter case, which is what lower-casing first achieves.
    return Convert<bool>(Choose(oldValue, defaultValue));
}

} // namespace DravenuPlugin
