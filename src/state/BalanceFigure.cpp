#include "state/BalanceFigure.h"

#include <cmath>

#include <boost/json/value.hpp>

#include "engine/base/Log.h"
#include "engine/base/Values.h"
#include "engine/json/Json.h"

namespace BalanceFigure {

namespace {

constexpr double kLargest = 9007199254740992.0; // 2^53

std::optional<float> Refuse(std::string* why, std::string reason)
{
    if (why != nullptr)
        *why = std::move(reason);
    return std::nullopt;
}

std::optional<float> AcceptNumber(double value, std::string_view shown, std::string* why)
{
    const std::string quoted = "\"" + std::string(shown) + "\"";
    if (std::isnan(value) || std::isinf(value))
        return Refuse(why, quoted + " is not a finite number");
    if (value < 0.0)
        return Refuse(why, quoted + " is negative");
    // From 2^53 on not even the double read from the text is exact, so no
    // comparison could tell a kept figure from a rounded one.
    if (value >= kLargest)
        return Refuse(why, quoted + " is too large to keep");
    // Held exactly means the float's own shortest text reads back as the
    // number sent: 0.1 and 1234.5 pass, 16777217 (kept as 16777216) does not.
    const auto figure = static_cast<float>(value);
    const auto back = Engine::ParseDouble(Engine::FormatGeneral(figure));
    if (!back || *back != value)
        return Refuse(why, quoted + " cannot be kept exactly");
    // -0 is a balance of 0, shown as "0".
    return figure == 0.0f ? 0.0f : figure;
}

std::optional<float> Logged(std::optional<float> figure, const std::string& why, std::string_view source)
{
    if (!figure)
        Engine::Log::Line("Balance refused (" + std::string(source) + "): " + why);
    return figure;
}

} // namespace

std::optional<float> Accept(std::string_view text, std::string* why)
{
    const auto value = Engine::ParseDouble(text);
    if (!value)
        return Refuse(why, "\"" + std::string(text) + "\" is not a number");
    return AcceptNumber(*value, text, why);
}

std::optional<float> AcceptJson(const boost::json::value& value, std::string* why)
{
    if (value.is_string())
        return Accept(std::string_view(value.get_string()), why);
    // Whole numbers go through their text, which reads exactly up to 2^53;
    // a double is taken as the parser read it.
    if (value.is_int64() || value.is_uint64())
        return Accept(Engine::Json::Serialize(value), why);
    if (value.is_double())
        return AcceptNumber(value.get_double(), Engine::Json::Serialize(value), why);
    return Refuse(why, Engine::Json::Serialize(value) + " is not a number");
}

std::optional<float> Accept(double value, std::string* why)
{
    return AcceptNumber(value, Engine::FormatGeneral(value), why);
}

std::optional<float> Checked(double value, std::string_view source)
{
    std::string why;
    return Logged(Accept(value, &why), why, source);
}

std::optional<float> Checked(std::string_view text, std::string_view source)
{
    std::string why;
    return Logged(Accept(text, &why), why, source);
}

std::optional<float> CheckedJson(const boost::json::value& value, std::string_view source)
{
    std::string why;
    return Logged(AcceptJson(value, &why), why, source);
}

} // namespace BalanceFigure
