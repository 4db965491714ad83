#pragma once
// Typed, bounded reads of the fields of one request, from a JSON object or
// a form. The first field that is missing, of the wrong type, not UTF-8 or
// too long is remembered, so a handler reads every field and then refuses
// once with a message naming it. Not thread-safe; one per request.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>

#include "backend/FormData.h"

namespace Backend {

class RequestFields {
public:
    explicit RequestFields(const boost::json::object& object_) : object(&object_) {}
    explicit RequestFields(const FormData& form_) : form(&form_) {}

    // Parses `text` as a JSON object; none (and `error` set) otherwise.
    static std::optional<boost::json::object> ParseObject(std::string_view text, std::string* error = nullptr);

    // A text field of at most `maxBytes` bytes of UTF-8 without control
    // characters. Missing fields fail unless `optional`, which answers "".
    std::optional<std::string> Text(std::string_view key, size_t maxBytes, bool optional = false);
    // A whole number within [low, high]: a JSON integer or whole double in
    // a JSON object, decimal text in a form ("300abc" is not a number).
    std::optional<int64_t> Whole(std::string_view key, int64_t low, int64_t high);
    // Decimal text only, within [low, high] (ids and amounts sent as text).
    std::optional<int64_t> WholeText(std::string_view key, int64_t low, int64_t high);

    bool Ok() const { return problem.empty(); }
    // The first problem, e.g. "user_id is missing".
    const std::string& Problem() const { return problem; }

private:
    const boost::json::value* Member(std::string_view key) const;
    void Fail(std::string_view key, std::string_view why);
    // `number` when it is one within [low, high]; else fails `key`.
    std::optional<int64_t> InRange(std::string_view key, std::optional<int64_t> number, int64_t low, int64_t high);

    const boost::json::object* object = nullptr;
    const FormData* form = nullptr;
    std::string problem;
};

} // namespace Backend
