#pragma once
// JSON records: one generic writer and one generic reader over plain structs
// described with Boost.Describe. Keys are the field names, written in
// declaration order.
//
// Sections: reader modes · public API · field rules (Detail) · templates.
//
// Declaring a record:
//
//     namespace Zorel::Gameplay {
//     struct CurrentTimer {
//         int RoundCount = 0;
//         int gametimer = 0;
//     };
//     BOOST_DESCRIBE_STRUCT(CurrentTimer, (), (RoundCount, gametimer))
//     }
//
// BOOST_DESCRIBE_STRUCT must sit at namespace scope, in the namespace that
// encloses the record. A record nested in a class either describes itself
// inside its own body:
//
//     class Zorel_UiHandler {
//     public:
//         struct bet_data {
//             std::string userId;
//             int carrot_total_bets = 0;
//             BOOST_DESCRIBE_CLASS(bet_data, (), (userId, carrot_total_bets), (), ())
//         };
//     };
//
// or is described after the class by its qualified name, still in the
// namespace that encloses the outer class (lookup goes through the nested
// type's associated namespace):
//
//     BOOST_DESCRIBE_STRUCT(Zorel_UiHandler::bet_data, (), (userId, carrot_total_bets))
//
// Both forms are exercised by the tests. A record declared at namespace
// scope under another name (`struct Zorel_UiHandler_bet_data`) and aliased
// inside the class (`using bet_data = Zorel_UiHandler_bet_data;`) works too.
//
// Field types: std::string, bool, integers up to 64 bits, float, double,
// std::vector<F> of any field type, nested records, and boost::json::value
// ("any JSON value").
//
// Writing. Strings are escaped; bytes that are not valid UTF-8 are written
// as U+FFFD so the text is always valid JSON (and a valid WebSocket text
// frame). Integers are JSON integers. float and double use the general
// number format (FormatGeneral: 1234.5, 0.1, 70), a float through its own
// shortest text, so 0.1f is written 0.1. NaN and infinities are written as
// null: they have no JSON form, and every reader mode turns null back into
// the field's default.
//
// Reading. Text that is not JSON, or a top-level value that is not an object,
// fails in every mode. Failure is "no record" plus an error text; nothing
// throws out of Read. Read does not log: the caller writes its own line.
//
// Field rules, common to all modes:
// - unknown keys are ignored; a missing key or a null keeps the default;
// - a value of the wrong type keeps the default; strings are never read
//   into number or bool fields ("123" into an int keeps the default, in
//   every mode); bools are never read into numbers;
// - a number read into a string field is taken as its text in the general
//   number format (70, 1234.5), so a balance sent as a number still reads
//   into a text field;
// - integer fields take JSON integers and whole doubles (70.0 reads as 70);
//   a fractional number is truncated toward zero and a number beyond the
//   field's range is clamped to it (tolerant: an amount is never lost to
//   a default, and never undefined behaviour);
// - float fields clamp to the largest finite float;
// - list elements follow the same rules as fields, so a list of ints
//   [1, "x", 3] reads as {1, 0, 3}.
//
// Modes differ in nested records and "any JSON value" fields:
//
// | field                       | Plain   | General | Settings |
// |-----------------------------|---------|---------|----------|
// | nested record absent        | default | FAIL    | default  |
// | nested record null          | default | FAIL    | default  |
// | nested record not an object | default | FAIL    | FAIL     |
// | boost::json::value          | not set | set     | set, null skipped |
//
// A list element that is a record follows the same table.

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <boost/describe/class.hpp>
#include <boost/describe/members.hpp>
#include <boost/describe/modifiers.hpp>
#include <boost/json/value.hpp>
#include <boost/mp11/algorithm.hpp>

namespace Engine::Json {

enum class ReadMode {
    // The engine's own record reader.
    Plain,
    // A general JSON serializer with its default settings.
    General,
    // The settings reader: skips nulls, ignores undeclared keys.
    Settings,
};

// ---- Public API -------------------------------------------------------------

// Parses JSON text. No value (and `error` set) for text that is not JSON,
// including trailing garbage and nesting deeper than 32 levels; the error
// text ends with the parser's numeric code ("not JSON: syntax error (code
// 3)"). Any thread.
std::optional<boost::json::value> Parse(std::string_view text, std::string* error = nullptr);

// The number at `path` (object keys from the top level down) exactly as
// `text` spells it ("1234.50", "1e3"): parsing keeps only the value, and a
// record that must keep a figure as sent needs the spelling. Nothing when
// the text is not JSON, the path leads nowhere, or the value there is not a
// number. A repeated key counts as Parse counts it: the last one wins.
// Any thread.
std::optional<std::string> NumberText(std::string_view text, std::initializer_list<std::string_view> path);

// JSON text of a value, numbers in the general number format, NaN and
// infinities as null, invalid UTF-8 replaced. Any thread.
std::string Serialize(const boost::json::value& value);

// The record as a JSON object, keys in declaration order. Any thread.
template <class T>
boost::json::value ToValue(const T& record);

// The record as JSON text: Serialize(ToValue(record)). Any thread.
template <class T>
std::string Write(const T& record);

// Reads a record from JSON text or from a parsed value under `mode`'s rules.
// No record (and `error` set) on failure. Never throws. Any thread.
template <class T>
std::optional<T> Read(std::string_view text, ReadMode mode, std::string* error = nullptr);
template <class T>
std::optional<T> Read(const boost::json::value& value, ReadMode mode, std::string* error = nullptr);
// Text forms spelled out: a string literal converts to a JSON value too.
template <class T>
std::optional<T> Read(const char* text, ReadMode mode, std::string* error = nullptr);
template <class T>
std::optional<T> Read(const std::string& text, ReadMode mode, std::string* error = nullptr);

// ---- Field rules ------------------------------------------------------------

namespace Detail {

template <class T>
inline constexpr bool IsRecord = boost::describe::has_describe_members<T>::value;

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};

// Outcome of reading one field: Kept and Filled both let the read go on.
enum class Step { Filled, Kept, Failed };

// Where a failure happened, built only when one does.
struct Context {
    ReadMode mode = ReadMode::Plain;
    std::string* error = nullptr;
    // Set once a failure names its field, so outer keys join with '.'.
    mutable bool hasPath = false;
    void Fail(std::string_view what) const;
    void Prefix(std::string_view key) const;
};

boost::json::value FromScalar(const std::string& v);
boost::json::value FromScalar(bool v);
boost::json::value FromScalar(int64_t v);
boost::json::value FromScalar(uint64_t v);
boost::json::value FromScalar(double v);
boost::json::value FromScalar(float v);

void ReadScalar(const boost::json::value& v, std::string& field);
void ReadScalar(const boost::json::value& v, bool& field);
void ReadScalar(const boost::json::value& v, double& field);
void ReadScalar(const boost::json::value& v, float& field);
// Reads a whole number clamped into [low, high]; no value for a non-number.
std::optional<int64_t> ReadSigned(const boost::json::value& v, int64_t low, int64_t high);
std::optional<uint64_t> ReadUnsigned(const boost::json::value& v, uint64_t high);

// What a nested record's absence, null or wrong type means under a mode.
Step MissingRecord(const Context& context, bool present, bool isNull);

template <class F>
boost::json::value ToField(const F& field);

template <class T>
boost::json::object ToObject(const T& record)
{
    using Members = boost::describe::describe_members<T, boost::describe::mod_public | boost::describe::mod_inherited>;
    boost::json::object object;
    object.reserve(boost::mp11::mp_size<Members>::value);
    boost::mp11::mp_for_each<Members>(
        [&](auto member) { object.emplace(member.name, ToField(record.*member.pointer)); });
    return object;
}

template <class F>
boost::json::value ToField(const F& field)
{
    if constexpr (IsRecord<F>) {
        return ToObject(field);
    } else if constexpr (IsVector<F>::value) {
        boost::json::array array;
        array.reserve(field.size());
        for (const auto& element : field)
            array.push_back(ToField(element));
        return array;
    } else if constexpr (std::is_same_v<F, boost::json::value>) {
        return field;
    } else if constexpr (std::is_same_v<F, bool> || std::is_same_v<F, std::string> || std::is_floating_point_v<F>) {
        return FromScalar(field);
    } else if constexpr (std::is_integral_v<F> && std::is_signed_v<F>) {
        return FromScalar(static_cast<int64_t>(field));
    } else if constexpr (std::is_integral_v<F> && std::is_unsigned_v<F>) {
        return FromScalar(static_cast<uint64_t>(field));
    } else {
        static_assert(IsRecord<F>, "field type not supported by Engine::Json");
    }
}

template <class T>
bool ReadObject(const boost::json::object& object, T& record, const Context& context);

// `v` is null when the key is absent.
template <class F>
Step ReadField(const boost::json::value* v, F& field, const Context& context)
{
    if constexpr (IsRecord<F>) {
        if (v == nullptr || !v->is_object())
            return MissingRecord(context, v != nullptr, v != nullptr && v->is_null());
        return ReadObject(v->get_object(), field, context) ? Step::Filled : Step::Failed;
    } else if constexpr (std::is_same_v<F, boost::json::value>) {
        if (v == nullptr || context.mode == ReadMode::Plain)
            return Step::Kept;
        if (context.mode == ReadMode::Settings && v->is_null())
            return Step::Kept;
        field = *v;
        return Step::Filled;
    } else if constexpr (IsVector<F>::value) {
        if (v == nullptr || !v->is_array())
            return Step::Kept;
        F list;
        list.reserve(v->get_array().size());
        for (const auto& element : v->get_array()) {
            typename F::value_type item{};
            if (ReadField(&element, item, context) == Step::Failed)
                return Step::Failed;
            list.push_back(std::move(item));
        }
        field = std::move(list);
        return Step::Filled;
    } else {
        if (v == nullptr || v->is_null())
            return Step::Kept;
        if constexpr (std::is_same_v<F, bool> || std::is_same_v<F, std::string> || std::is_floating_point_v<F>) {
            ReadScalar(*v, field);
        } else if constexpr (std::is_integral_v<F> && std::is_signed_v<F>) {
            if (auto whole = ReadSigned(*v, INT64_C(0) + std::numeric_limits<F>::min(),
                                        INT64_C(0) + std::numeric_limits<F>::max()))
                field = static_cast<F>(*whole);
        } else if constexpr (std::is_integral_v<F> && std::is_unsigned_v<F>) {
            if (auto whole = ReadUnsigned(*v, UINT64_C(0) + std::numeric_limits<F>::max()))
                field = static_cast<F>(*whole);
        } else {
            static_assert(IsRecord<F>, "field type not supported by Engine::Json");
        }
        return Step::Filled;
    }
}

template <class T>
bool ReadObject(const boost::json::object& object, T& record, const Context& context)
{
    using Members = boost::describe::describe_members<T, boost::describe::mod_public | boost::describe::mod_inherited>;
    bool ok = true;
    boost::mp11::mp_for_each<Members>([&](auto member) {
        if (!ok)
            return;
        if (ReadField(object.if_contains(member.name), record.*member.pointer, context) == Step::Failed) {
            context.Prefix(member.name);
            ok = false;
        }
    });
    return ok;
}

// Parses `text`, reporting failure through `context`.
const boost::json::object* ParseObject(std::string_view text, boost::json::value& storage, const Context& context);
const boost::json::object* AsObject(const boost::json::value& value, const Context& context);
void ReportException(const Context& context, const char* what);

} // namespace Detail

// ---- Templates --------------------------------------------------------------

template <class T>
boost::json::value ToValue(const T& record)
{
    static_assert(Detail::IsRecord<T>, "Engine::Json records need BOOST_DESCRIBE_STRUCT");
    return Detail::ToObject(record);
}

template <class T>
std::string Write(const T& record)
{
    return Serialize(ToValue(record));
}

template <class T>
std::optional<T> Read(const boost::json::value& value, ReadMode mode, std::string* error)
{
    static_assert(Detail::IsRecord<T>, "Engine::Json records need BOOST_DESCRIBE_STRUCT");
    Detail::Context context{mode, error};
    try {
        const auto* object = Detail::AsObject(value, context);
        if (object == nullptr)
            return std::nullopt;
        T record{};
        if (!Detail::ReadObject(*object, record, context))
            return std::nullopt;
        return record;
    } catch (const std::exception& e) {
        Detail::ReportException(context, e.what());
        return std::nullopt;
    }
}

template <class T>
std::optional<T> Read(std::string_view text, ReadMode mode, std::string* error)
{
    Detail::Context context{mode, error};
    try {
        boost::json::value storage;
        if (Detail::ParseObject(text, storage, context) == nullptr)
            return std::nullopt;
        return Read<T>(storage, mode, error);
    } catch (const std::exception& e) {
        Detail::ReportException(context, e.what());
        return std::nullopt;
    }
}

template <class T>
std::optional<T> Read(const char* text, ReadMode mode, std::string* error)
{
    return Read<T>(std::string_view(text == nullptr ? "" : text), mode, error);
}

template <class T>
std::optional<T> Read(const std::string& text, ReadMode mode, std::string* error)
{
    return Read<T>(std::string_view(text), mode, error);
}

} // namespace Engine::Json
