/*
 * Reads named fields from a request, taken from a form when there is one and otherwise from a JSON
 * object, under one set of checks. Form numbers pass through Text before they are parsed, JSON
 * numbers are converted by type, and both end in InRange. A getter that refuses a field returns
 * none and records the reason through Fail, so a caller can read several fields and look at the
 * problem afterwards.
 */
#include "backend/RequestFields.h"

#include <cmath>

#include "backend/Validation.h"
#include "engine/base/Values.h"
#include "engine/json/Json.h"

namespace Backend {

namespace {

bool HasControl(std::string_view text)
{
    for (char c : text) {
        // Without the cast, a signed char would make the bytes of multi-byte UTF-8 characters
        // negative and so below 0x20.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            return true;
    }
    return false;
}

} // namespace

std::optional<boost::json::object> RequestFields::ParseObject(std::string_view text, std::string* error)
{
    std::string why;
    auto value = Engine::Json::Parse(text, &why);
    if (!value) {
        if (error)
            *error = "the body is not JSON";
        return std::nullopt;
    }
    if (!value->is_object()) {
        if (error)
            *error = "the body is not a JSON object";
        return std::nullopt;
    }
    return std::move(value->get_object());
}

const boost::json::value* RequestFields::Member(std::string_view key) const
{
    return object ? object->if_contains(key) : nullptr;
}

void RequestFields::Fail(std::string_view key, std::string_view why)
{
    // Only the first problem is kept; later ones, often its consequences, do not overwrite it.
    if (problem.empty())
        problem = std::string(key) + " " + std::string(why);
}

std::optional<std::string> RequestFields::Text(std::string_view key, size_t maxBytes, bool optional)
{
    std::optional<std::string> text;
    if (form) {
        text = form->Text(key);
    } else if (const auto* value = Member(key); value && !value->is_null()) {
        if (!value->is_string()) {
            Fail(key, "must be text");
            return std::nullopt;
        }
        text = std::string(value->get_string());
    }
    if (!text) {
        // An optional field that is absent gives an empty string, so none always means a refusal
        // with its reason recorded.
        if (optional)
            return std::string();
        Fail(key, "is missing");
        return std::nullopt;
    }
    if (text->size() > maxBytes) {
        Fail(key, "is too long");
        return std::nullopt;
    }
    if (!Validation::IsUtf8(*text) || HasControl(*text)) {
        Fail(key, "holds characters that are not allowed");
        return std::nullopt;
    }
    return text;
}

std::optional<int64_t> RequestFields::Whole(std::string_view key, int64_t low, int64_t high)
{
    if (form)
        return WholeText(key, low, high);
    const auto* value = Member(key);
    if (!value || value->is_null()) {
        Fail(key, "is missing");
        return std::nullopt;
    }
    std::optional<int64_t> number;
    // Accepts each form in which JSON can carry a whole number. Unsigned values above INT64_MAX
    // are left out because the cast would change them. A double must have no fraction and stay
    // below 9.0e15, where whole numbers are still exact: 5.0 becomes 5, while 5.5 leaves `number`
    // empty and InRange refuses it.
    if (value->is_int64())
        number = value->get_int64();
    else if (value->is_uint64() && value->get_uint64() <= static_cast<uint64_t>(INT64_MAX))
        number = static_cast<int64_t>(value->get_uint64());
    else if (value->is_double() && std::trunc(value->get_double()) == value->get_double() &&
             std::fabs(value->get_double()) < 9.0e15)
        number = static_cast<int64_t>(value->get_double());
    return InRange(key, number, low, high);
}

std::optional<int64_t> RequestFields::WholeText(std::string_view key, int64_t low, int64_t high)
{
    auto text = Text(key, 32);
    if (!text)
        return std::nullopt;
    return InRange(key, Engine::ParseInt64(*text), low, high);
}

std::optional<int64_t> RequestFields::InRange(std::string_view key, std::optional<int64_t> number, int64_t low,
                                              int64_t high)
{
    if (!number) {
        Fail(key, "must be a whole number");
        return std::nullopt;
    }
    // Both bounds are allowed values: with 1 and 10, 10 passes and 11 is refused.
    if (*number < low || *number > high) {
        Fail(key, "is out of range");
        return std::nullopt;
    }
    return number;
}

} // namespace Backend
