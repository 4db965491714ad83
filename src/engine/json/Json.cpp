/*
 * Converts between JSON text, Boost.JSON values and single record fields. Writing walks a value
 * recursively and appends to one string. Reading parses the text into a value, from which the
 * header's templates fill each field through the scalar readers; these leave a field alone when
 * the kind does not fit. The spelling of a number is lost in a parsed value, so finding it takes a
 * separate pass with an event parser. Error texts are built from the inside out: Fail writes the
 * cause, then Prefix adds one key per level.
 */
#include "engine/json/Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/parse.hpp>

#include "engine/base/Values.h"

namespace Engine::Json {

namespace {

template <class I>
void AppendInteger(std::string& out, I value)
{
    // The longest 64-bit integers, such as -9223372036854775808, take 20 characters, so to_chars
    // has room and its error code needs no check.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendNumber(std::string& out, double value)
{
    // JSON has no form for NaN or infinities; null reads back as a default.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    out += FormatGeneral(value);
}

// Length of the valid UTF-8 sequence at `text[i]`, or 0 when it is not one
// (overlong forms, surrogates and code points past U+10FFFF included).
size_t Utf8SequenceLength(std::string_view text, size_t i)
{
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    // A stray continuation byte (0x80 to 0xBF) gets length 0 here. The size check that follows
    // must come before the loop, which reads up to length - 1 bytes ahead.
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || lead == 0xC0 || lead == 0xC1 || i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    }
    // For four lead bytes the second byte has a narrower range. After E0 or F0 a low one would be
    // an overlong form, after ED a high one a surrogate (ED A0 80 would be U+D800), and after F4 a
    // high one would pass U+10FFFF.
    unsigned char second = byte(i + 1);
    if (lead == 0xE0 && second < 0xA0)
        return 0;
    if (lead == 0xED && second >= 0xA0)
        return 0;
    if (lead == 0xF0 && second < 0x90)
        return 0;
    if (lead == 0xF4 && second >= 0x90)
        return 0;
    return length;
}

void AppendEscapedAscii(std::string& out, unsigned char c)
{
    switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
    }
    if (c < 0x20) {
        static constexpr char hex[] = "0123456789abcdef";
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 0x0F];
        return;
    }
    out += static_cast<char>(c);
}

void AppendString(std::string& out, std::string_view text)
{
    out += '"';
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            AppendEscapedAscii(out, c);
            ++i;
            continue;
        }
        // Only one byte is skipped on failure, so valid text right after a broken sequence
        // survives: E2 82 41 gives two replacement characters and then A.
        size_t length = Utf8SequenceLength(text, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    out += '"';
}

// Nested values append to the same string, so no level builds a temporary text. Object keys go
// through AppendString as well and get the same escaping and UTF-8 repair as string values.
void AppendValue(std::string& out, const boost::json::value& value)
{
    switch (value.kind()) {
    case boost::json::kind::null: out += "null"; return;
    case boost::json::kind::bool_: out += value.get_bool() ? "true" : "false"; return;
    case boost::json::kind::int64: AppendInteger(out, value.get_int64()); return;
    case boost::json::kind::uint64: AppendInteger(out, value.get_uint64()); return;
    case boost::json::kind::double_: AppendNumber(out, value.get_double()); return;
    case boost::json::kind::string: AppendString(out, value.get_string()); return;
    case boost::json::kind::array: {
        out += '[';
        bool first = true;
        for (const auto& element : value.get_array()) {
            if (!first)
                out += ',';
            first = false;
            AppendValue(out, element);
        }
        out += ']';
        return;
    }
    case boost::json::kind::object: {
        out += '{';
        bool first = true;
        for (const auto& entry : value.get_object()) {
            if (!first)
                out += ',';
            first = false;
            AppendString(out, entry.key());
            out += ':';
            AppendValue(out, entry.value());
        }
        out += '}';
        return;
    }
    }
}

// The caller checks is_number() first, since the last branch takes whatever is not an integer as a
// double. The result is the general format, not the sent spelling: 1234.50 comes out as 1234.5.
std::string NumberText(const boost::json::value& v)
{
    std::string text;
    if (v.is_int64())
        AppendInteger(text, v.get_int64());
    else if (v.is_uint64())
        AppendInteger(text, v.get_uint64());
    else
        text = FormatGeneral(v.get_double());
    return text;
}

// Follows a document event by event and keeps the spelling of the number
// at one path. Every value that starts at the path, or at a key on the way
// to it, replaces what was kept before, as the later of two equal keys
// replaces the earlier one in a parsed object.
class NumberTextHandler {
public:
    // basic_parser requires these limits of its handler; the largest size_t leaves sizes
    // effectively unbounded.
    static constexpr std::size_t max_object_size = std::size_t(-1);
    static constexpr std::size_t max_array_size = std::size_t(-1);
    static constexpr std::size_t max_key_size = std::size_t(-1);
    static constexpr std::size_t max_string_size = std::size_t(-1);

    explicit NumberTextHandler(std::initializer_list<std::string_view> keys) : path(keys) {}

    // The result: filled once a number at the path is complete, and reset when a later value
    // starts at the path or above it.
    std::optional<std::string> kept;

    bool on_document_begin(boost::system::error_code&) { return true; }
    bool on_document_end(boost::system::error_code&) { return true; }
    bool on_object_begin(boost::system::error_code&) { return Open(true); }
    bool on_object_end(std::size_t, boost::system::error_code&) { return Close(); }
    bool on_array_begin(boost::system::error_code&) { return Open(false); }
    bool on_array_end(std::size_t, boost::system::error_code&) { return Close(); }
    bool on_key_part(boost::json::string_view part, std::size_t, boost::system::error_code&)
    {
        return AddKey(part, false);
    }
    bool on_key(boost::json::string_view part, std::size_t, boost::system::error_code&) { return AddKey(part, true); }
    // A part only opens the value; the closing on_string ends it through Other, so a string
    // delivered in pieces counts as one value.
    bool on_string_part(boost::json::string_view, std::size_t, boost::system::error_code&) { return Begin(false); }
    bool on_string(boost::json::string_view, std::size_t, boost::system::error_code&) { return Other(); }
    bool on_number_part(boost::json::string_view part, boost::system::error_code&) { return Digits(part, false); }
    bool on_int64(int64_t, boost::json::string_view part, boost::system::error_code&) { return Digits(part, true); }
    bool on_uint64(uint64_t, boost::json::string_view part, boost::system::error_code&) { return Digits(part, true); }
    bool on_double(double, boost::json::string_view part, boost::system::error_code&) { return Digits(part, true); }
    bool on_bool(bool, boost::system::error_code&) { return Other(); }
    bool on_null(boost::system::error_code&) { return Other(); }
    bool on_comment_part(boost::json::string_view, boost::system::error_code&) { return true; }
    bool on_comment(boost::json::string_view, boost::system::error_code&) { return true; }

private:
    // One entry per open container, outermost first. For an array, object stays false, which makes
    // OnPath fail for everything inside it: a path cannot lead through a list.
    struct Level {
        bool object = false;
        std::string key;
    };

    // The current position is on the path, or above its end: every level
    // so far is an object whose current key is the path's key there.
    bool OnPath() const
    {
        // For the path a, b and the text {"a":{"b":1}}, the inner object starts with one level (a)
        // and the number with two (a, b); both are on the path. The top-level value has no levels
        // and so is on every path.
        if (levels.size() > path.size())
            return false;
        for (size_t i = 0; i < levels.size(); ++i) {
            if (!levels[i].object || levels[i].key != path.begin()[i])
                return false;
        }
        return true;
    }
    // A value starts here: one at the path or above it replaces what was kept.
    bool Begin(bool number)
    {
        // A number or string may arrive in several parts; only the first may reset kept and decide
        // about capturing.
        if (started)
            return true;
        started = true;
        capturing = false;
        if (OnPath()) {
            kept.reset();
            // Only a number at full depth is captured. With the path a, b, a later "a":5 clears
            // the kept text but stores nothing.
            capturing = number && levels.size() == path.size();
        }
        return true;
    }
    bool Open(bool object)
    {
        // Begin must run before the push, because the container itself is a value at the outer
        // position. Clearing started then lets its first child count as a new value.
        Begin(false);
        started = false;
        levels.push_back({object, {}});
        keyDone = true;
        return true;
    }
    bool Close()
    {
        // The outer level still holds the key whose value has just ended; the next key replaces
        // it.
        levels.pop_back();
        return true;
    }
    bool AddKey(boost::json::string_view part, bool last)
    {
        // Keys can come in parts too. keyDone marks that the last key was complete, so the next
        // part starts afresh: "a" then "b" add up to "ab", and a following "c" gives "c".
        if (keyDone)
            levels.back().key.clear();
        levels.back().key.append(part.data(), part.size());
        keyDone = last;
        return true;
    }
    bool Digits(boost::json::string_view part, bool last)
    {
        // Begin acts only on the first part, so capturing holds for the whole number and the parts
        // join in spelling. kept is set on the last part only, and clear() puts the moved-from
        // string back into a known state.
        Begin(true);
        if (capturing)
            spelling.append(part.data(), part.size());
        if (last) {
            if (capturing)
                kept = std::move(spelling);
            spelling.clear();
            capturing = false;
            started = false;
        }
        return true;
    }
    bool Other()
    {
        Begin(false);
        started = false;
        return true;
    }

    // Refers to the caller's array without copying it, so the handler must not outlive the call
    // that passed the path.
    std::initializer_list<std::string_view> path;
    std::vector<Level> levels;
    std::string spelling;
    bool keyDone = true;
    bool started = false;
    bool capturing = false;
};

} // namespace

std::optional<std::string> NumberText(std::string_view text, std::initializer_list<std::string_view> path)
{
    // With the path a, {"a":1.50,"a":2} first keeps "1.50", then drops it when the second value
    // starts, and answers "2". An empty path stands for the top-level value.
    boost::json::basic_parser<NumberTextHandler> parser(boost::json::parse_options{}, path);
    boost::system::error_code ec;
    const size_t used = parser.write_some(false, text.data(), text.size(), ec);
    // write_some may stop after a complete document without an error, so the count of used
    // characters is what exposes trailing text.
    if (ec || used != text.size())
        return std::nullopt;
    return parser.handler().kept;
}

std::optional<boost::json::value> Parse(std::string_view text, std::string* error)
{
    // This overload reports bad text through ec instead of throwing. On success error is left as
    // it was.
    boost::system::error_code ec;
    auto value = boost::json::parse(boost::json::string_view(text.data(), text.size()), ec);
    if (ec) {
        if (error != nullptr)
            *error = "not JSON: " + ec.message() + " (code " + std::to_string(ec.value()) + ")";
        return std::nullopt;
    }
    return value;
}

std::string Serialize(const boost::json::value& value)
{
    std::string out;
    AppendValue(out, value);
    return out;
}

namespace Detail {

void Context::Fail(std::string_view what) const
{
    if (error != nullptr)
        *error = std::string(what);
}

// Called by each enclosing ReadObject as the failure travels outward. "record is null" becomes "c:
// record is null" and then "b.c: record is null": the first key is joined with a colon, later ones
// with a dot.
void Context::Prefix(std::string_view key) const
{
    if (error == nullptr)
        return;
    *error = std::string(key) + (hasPath ? "." : ": ") + *error;
    hasPath = true;
}

boost::json::value FromScalar(const std::string& v) { return boost::json::value(v); }
boost::json::value FromScalar(bool v) { return boost::json::value(v); }
boost::json::value FromScalar(int64_t v) { return boost::json::value(v); }
boost::json::value FromScalar(uint64_t v) { return boost::json::value(v); }
boost::json::value FromScalar(double v) { return boost::json::value(v); }

boost::json::value FromScalar(float v)
{
    // Going through the float's own shortest text writes 0.1f as 0.1, not
    // as the double nearest to it (0.10000000149011612).
    if (!std::isfinite(v))
        return boost::json::value(static_cast<double>(v));
    auto widened = ParseDouble(FormatGeneral(v));
    return boost::json::value(widened ? *widened : static_cast<double>(v));
}

// Any other kind, such as a bool or an array, leaves the field's default in place.
void ReadScalar(const boost::json::value& v, std::string& field)
{
    if (v.is_string())
        field = std::string(v.get_string());
    else if (v.is_number())
        field = NumberText(v);
}

void ReadScalar(const boost::json::value& v, bool& field)
{
    if (v.is_bool())
        field = v.get_bool();
}

void ReadScalar(const boost::json::value& v, double& field)
{
    // Integers beyond 2^53 may be rounded to the nearest double.
    if (v.is_int64())
        field = static_cast<double>(v.get_int64());
    else if (v.is_uint64())
        field = static_cast<double>(v.get_uint64());
    else if (v.is_double())
        field = v.get_double();
}

void ReadScalar(const boost::json::value& v, float& field)
{
    // The kind check is needed because the double overload would leave wide at 0 for a non-number,
    // and that 0 would replace the field's default.
    double wide = 0;
    if (!v.is_number())
        return;
    ReadScalar(v, wide);
    // Converting a double beyond the float range is undefined behaviour.
    constexpr double largest = std::numeric_limits<float>::max();
    // 1e300 becomes the largest float. NaN fails both comparisons and stays NaN.
    if (wide > largest)
        wide = largest;
    else if (wide < -largest)
        wide = -largest;
    field = static_cast<float>(wide);
}

// Expects low <= 0 <= high, as the limits of a signed type are. For an 8-bit field, 300 gives 127,
// 70.9 gives 70 and -200.5 gives -128.
std::optional<int64_t> ReadSigned(const boost::json::value& v, int64_t low, int64_t high)
{
    if (v.is_int64())
        return std::clamp(v.get_int64(), low, high);
    // An unsigned value cannot lie below low, so only high is compared, and as unsigned: casting
    // the value first could turn a huge one negative.
    if (v.is_uint64()) {
        auto u = v.get_uint64();
        return u > static_cast<uint64_t>(high) ? high : static_cast<int64_t>(u);
    }
    if (!v.is_double() || std::isnan(v.get_double()))
        return std::nullopt;
    double whole = std::trunc(v.get_double());
    // Compared as doubles first: a cast of an out-of-range double is
    // undefined behaviour. double(high) may round up to 2^63, hence >=.
    if (whole >= static_cast<double>(high))
        return high;
    if (whole <= static_cast<double>(low))
        return low;
    return static_cast<int64_t>(whole);
}

std::optional<uint64_t> ReadUnsigned(const boost::json::value& v, uint64_t high)
{
    // The sign is tested before the cast, since -1 as uint64_t would be the largest value and
    // would clamp to high instead of 0.
    if (v.is_int64())
        return v.get_int64() < 0 ? 0 : std::min(static_cast<uint64_t>(v.get_int64()), high);
    if (v.is_uint64())
        return std::min(v.get_uint64(), high);
    if (!v.is_double() || std::isnan(v.get_double()))
        return std::nullopt;
    double whole = std::trunc(v.get_double());
    // Also takes -0.5, which truncates to negative zero.
    if (whole <= 0)
        return 0;
    // For a 64-bit field, high rounds up to 2^64 as a double, so >= stops that value before the
    // cast, where it would not fit.
    if (whole >= static_cast<double>(high))
        return high;
    return static_cast<uint64_t>(whole);
}

// Reached only when the value is not an object. Settings lets absence and null pass, so a wrong
// type is the one case that falls through to the failure below; General fails for all three.
Step MissingRecord(const Context& context, bool present, bool isNull)
{
    switch (context.mode) {
    case ReadMode::Plain: return Step::Kept;
    case ReadMode::Settings:
        if (!present || isNull)
            return Step::Kept;
        break;
    case ReadMode::General: break;
    }
    context.Fail(!present ? "record is missing" : isNull ? "record is null" : "not a JSON object");
    return Step::Failed;
}

// The returned pointer points into storage, so the caller must keep storage alive and unchanged
// while using it. The parsed value is moved there before its object is taken.
const boost::json::object* ParseObject(std::string_view text, boost::json::value& storage, const Context& context)
{
    std::string error;
    auto parsed = Parse(text, &error);
    if (!parsed) {
        context.Fail(error);
        return nullptr;
    }
    storage = std::move(*parsed);
    return AsObject(storage, context);
}

// The result borrows from value and is valid only as long as value is.
const boost::json::object* AsObject(const boost::json::value& value, const Context& context)
{
    if (!value.is_object()) {
        context.Fail("not a JSON object");
        return nullptr;
    }
    return &value.get_object();
}

// Called from the catch blocks of Read; the text replaces any error written before the exception.
void ReportException(const Context& context, const char* what) { context.Fail(std::string("read failed: ") + what); }

} // namespace Detail

} // namespace Engine::Json
