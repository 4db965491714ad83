/*
 * Pins down how described structs are written as JSON and read back in three modes that differ in
 * what they tolerate. The structs below are the fixtures: the reader fills the fields it can and
 * leaves the others at their defaults, so those defaults appear in many expected results. The
 * tests go from the writer through the mode table, scalar conversion and clamping to lists, error
 * paths and input that is already parsed. NumberText is tested apart, as it returns a number's
 * original spelling instead of a converted value.
 */
#include "engine/json/Json.h"

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace JsonTest {

struct Inner {
    // A missing or null "a" shows up as 3 in the expectations below.
    int a = 3;
    std::string b;
};
// Boost.Describe exposes just the members listed here, so a field left out would be neither
// written nor read. The order of the list is the order in the output. The empty parentheses stand
// for the base classes.
BOOST_DESCRIBE_STRUCT(Inner, (), (a, b))

struct Sample {
    int count = 0;
    double amount = 0;
    double tenth = 0;
    std::string text;
    bool flag = false;
    std::vector<int> list;
    Inner inner;
};
BOOST_DESCRIBE_STRUCT(Sample, (), (count, amount, tenth, text, flag, list, inner))

// Defaults differ from zero so that "kept" and "filled with zero" differ.
struct Reply {
    int status = 7;
    Inner data;
    boost::json::value any = "unset";
    std::vector<int> list{9};
    std::string text = "none";
};
BOOST_DESCRIBE_STRUCT(Reply, (), (status, data, any, list, text))

struct Envelope {
    // Adds one level above Reply so that an error path has more than one part.
    Reply reply;
};
BOOST_DESCRIBE_STRUCT(Envelope, (), (reply))

struct Numbers {
    // One field for each numeric type whose range the clamping test crosses.
    int32_t i = 0;
    int64_t big = 0;
    uint32_t u = 0;
    float f = 0;
    double d = 0;
};
BOOST_DESCRIBE_STRUCT(Numbers, (), (i, big, u, f, d))

struct Rows {
    std::vector<Inner> rows;
};
BOOST_DESCRIBE_STRUCT(Rows, (), (rows))

class Holder {
public:
    struct SelfDescribed {
        int x = 0;
        std::string y;
        // Placed inside the struct, this form takes the bases and then the public, protected and
        // private members.
        BOOST_DESCRIBE_CLASS(SelfDescribed, (), (x, y), (), ())
    };
    struct DescribedOutside {
        int z = 0;
    };
};
// This form has to follow the enclosing class and use the qualified name, because it stands at
// namespace scope.
BOOST_DESCRIBE_STRUCT(Holder::DescribedOutside, (), (z))

bool operator==(const Inner& l, const Inner& r) { return l.a == r.a && l.b == r.b; }

} // namespace JsonTest

namespace {

using Engine::Json::Read;
using Engine::Json::ReadMode;
using Engine::Json::Write;
using namespace JsonTest;

// The order matters: the mode table test indexes this array with 0, 1 and 2 next to its plain,
// general and settings columns.
constexpr ReadMode kAllModes[] = {ReadMode::Plain, ReadMode::General, ReadMode::Settings};

TEST(Json, WritesEveryFieldInDeclarationOrderAndReadsItBack)
{
    Sample sample;
    sample.count = 70;
    sample.amount = 1234.5;
    sample.tenth = 0.1;
    // Mixes characters that need escaping (quote, backslash, newline) with a two-byte and a
    // four-byte UTF-8 character, which the writer must pass through unchanged.
    sample.text = "say \"hi\" \\ \xC3\xA9 \xF0\x9F\x98\x80\n";
    sample.flag = true;
    sample.list = {1, 2, 3};
    sample.inner = {-5, ""};

    auto text = Write(sample);
    EXPECT_EQ(text, "{\"count\":70,\"amount\":1234.5,\"tenth\":0.1,"
                    "\"text\":\"say \\\"hi\\\" \\\\ \xC3\xA9 \xF0\x9F\x98\x80\\n\","
                    "\"flag\":true,\"list\":[1,2,3],\"inner\":{\"a\":-5,\"b\":\"\"}}");

    for (auto mode : kAllModes) {
        auto back = Read<Sample>(text, mode);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->count, 70);
        EXPECT_EQ(back->amount, 1234.5);
        // Exact equality is intended: the text "0.1" must read back to the same double that was
        // written.
        EXPECT_EQ(back->tenth, 0.1);
        EXPECT_EQ(back->text, sample.text);
        EXPECT_TRUE(back->flag);
        EXPECT_EQ(back->list, sample.list);
        EXPECT_EQ(back->inner, sample.inner);
    }
}

TEST(Json, WriterKeepsTheTextValidJson)
{
    struct Case {
        const char* name;
        // A callable, because the cases write different types and the table can then hold them
        // side by side.
        std::function<std::string()> write;
        std::string expected;
    };
    const Case cases[] = {
        {"NaN is null",
         [] {
             return Write(Numbers{0, 0, 0, 0, std::nan("")});
         },
         "{\"i\":0,\"big\":0,\"u\":0,\"f\":0,\"d\":null}"},
        {"infinity is null",
         [] {
             return Write(Numbers{0, 0, 0, std::numeric_limits<float>::infinity(), 0});
         },
         "{\"i\":0,\"big\":0,\"u\":0,\"f\":null,\"d\":0}"},
        {"float through its own text",
         [] {
             // Widened to double, 0.1f would print as 0.10000000149011612, so the expected 0.1
             // requires formatting it as a float. INT64_MAX must keep all its digits, which a
             // detour through double would lose.
             return Write(Numbers{-1, INT64_MAX, 4000000000u, 0.1f, 1e21});
         },
         "{\"i\":-1,\"big\":9223372036854775807,\"u\":4000000000,\"f\":0.1,\"d\":1e+21}"},
        {"control characters escaped", [] { return Engine::Json::Serialize(boost::json::value("a\x01\t")); },
         "\"a\\u0001\\t\""},
        {"invalid UTF-8 replaced",
         [] {
             // The literal is split so that "a" is not taken as another hex digit of the escape
             // before it. FF and the unfinished C3 give one replacement character each, and the
             // encoded surrogate ED A0 80 gives one per byte, so four follow the "a".
             return Engine::Json::Serialize(boost::json::value("\xFF"
                                                               "a\xC3"
                                                               "\xED\xA0\x80"));
         },
         "\"\xEF\xBF\xBD"
         "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"any value written as it is",
         [] {
             return Write(Reply{1, {}, Engine::Json::Parse(R"({"k":[1.5,null]})").value(), {}, ""});
         },
         "{\"status\":1,\"data\":{\"a\":3,\"b\":\"\"},\"any\":{\"k\":[1.5,null]},\"list\":[],\"text\":\"\"}"},
    };
    for (const auto& c : cases) {
        auto text = c.write();
        EXPECT_EQ(text, c.expected) << c.name;
        // Parsing the result as well guards against an expected string that is itself not valid
        // JSON.
        EXPECT_TRUE(Engine::Json::Parse(text).has_value()) << c.name;
    }
}

struct ModeCase {
    const char* text;
    bool plain, general, settings; // whether each mode reads a record
    // This default and the next repeat those of Reply and Inner, so a row that omits them expects
    // the fields to be left untouched.
    int status = 7;
    int dataA = 3;
    std::string any = "\"unset\""; // as the Plain reader sees it
    // Empty means that General and Settings both expect the same as Plain, and anySettings is then
    // ignored. A row that fills one of the two must fill both.
    std::string anyGeneral = "";   // when General/Settings differ from Plain
    std::string anySettings = "";
};

TEST(Json, ReaderModesFollowTheirTable)
{
    // The modes part over nested records: Plain keeps the defaults when "data" is absent, null or
    // of the wrong type, Settings accepts absent and null but no wrong type, and General insists
    // on an object. They also part over "any": Plain leaves it unset, General stores whatever is
    // there including null, and Settings treats null as absent. Scalars behave alike in the three
    // modes: a null or mismatched value keeps the default, fractions are cut toward zero (-12.9
    // gives -12) and large values clamp.
    const ModeCase cases[] = {
        {R"({"status":200,"data":{"a":1}})", true, true, true, 200, 1},
        {R"({"data":{"a":1}})", true, true, true, 7, 1},                           // missing key
        {R"({"zzz":1,"status":5,"data":{"a":1,"q":[]}})", true, true, true, 5, 1}, // unknown keys
        {R"({"status":null,"data":{"a":null}})", true, true, true, 7, 3},          // nulls
        {R"({"status":"123","data":{}})", true, true, true, 7, 3},                 // string not coerced
        {R"({"status":true,"data":{}})", true, true, true, 7, 3},
        {R"({"status":70.0,"data":{}})", true, true, true, 70, 3}, // whole double
        {R"({"status":12.9,"data":{}})", true, true, true, 12, 3}, // truncated
        {R"({"status":-12.9,"data":{}})", true, true, true, -12, 3},
        {R"({"status":1e20,"data":{}})", true, true, true, INT32_MAX, 3}, // clamped
        {R"({"status":-1e20,"data":{}})", true, true, true, INT32_MIN, 3},
        {R"({"status":99999999999,"data":{}})", true, true, true, INT32_MAX, 3},
        {R"({"status":18446744073709551615,"data":{}})", true, true, true, INT32_MAX, 3},
        {R"({"status":1})", true, false, true, 1, 3},             // nested absent
        {R"({"status":1,"data":null})", true, false, true, 1, 3}, // nested null
        {R"({"status":1,"data":"x"})", true, false, false, 1, 3}, // nested wrong type
        {R"({"status":1,"data":[]})", true, false, false, 1, 3},
        {R"({"data":{},"any":{"k":1}})", true, true, true, 7, 3, "\"unset\"", "{\"k\":1}", "{\"k\":1}"},
        {R"({"data":{},"any":null})", true, true, true, 7, 3, "\"unset\"", "null", "\"unset\""},
        {R"({"data":{},"any":[1,"a"]})", true, true, true, 7, 3, "\"unset\"", "[1,\"a\"]", "[1,\"a\"]"},
        {R"({"status":)", false, false, false}, // not JSON
        {R"({"status":1} x)", false, false, false},
        {"", false, false, false},
        {"[1,2]", false, false, false}, // array
        {"\"text\"", false, false, false},
        {"null", false, false, false},
    };
    for (const auto& c : cases) {
        const bool expected[] = {c.plain, c.general, c.settings};
        for (size_t m = 0; m < 3; ++m) {
            auto mode = kAllModes[m];
            std::string error;
            auto reply = Read<Reply>(c.text, mode, &error);
            ASSERT_EQ(reply.has_value(), expected[m]) << c.text << " mode " << m << " " << error;
            if (!reply) {
                EXPECT_FALSE(error.empty()) << c.text;
                continue;
            }
            EXPECT_EQ(reply->status, c.status) << c.text << " mode " << m;
            EXPECT_EQ(reply->data.a, c.dataA) << c.text << " mode " << m;
            // For {"any":null} this picks "unset" at m = 0, null at m = 1 and "unset" again at m =
            // 2.
            std::string any = m == 0 || c.anyGeneral.empty() ? c.any : m == 1 ? c.anyGeneral : c.anySettings;
            EXPECT_EQ(Engine::Json::Serialize(reply->any), any) << c.text << " mode " << m;
        }
    }
}

TEST(Json, ScalarFieldsReadTolerantly)
{
    struct Case {
        const char* text;
        std::vector<int> list;
        std::string textField;
    };
    // An array replaces the default list as a whole, and an element that is no number becomes 0
    // instead of being dropped, so positions hold: [1,"x",3.5,null,true] gives {1, 0, 3, 0, 0}. A
    // value that is no array leaves {9} in place, whereas an empty array clears it. A text field
    // accepts a number but not a boolean.
    const Case cases[] = {
        {R"({"data":{},"list":[1,"x",3.5,null,true]})", {1, 0, 3, 0, 0}, "none"},
        {R"({"data":{},"list":null})", {9}, "none"},
        {R"({"data":{},"list":"abc"})", {9}, "none"},
        {R"({"data":{},"list":[]})", {}, "none"},
        {R"({"data":{},"text":1234.5})", {9}, "1234.5"}, // number read as its text
        {R"({"data":{},"text":70})", {9}, "70"},
        {R"({"data":{},"text":true})", {9}, "none"},
        {R"({"data":{},"text":"\u00e9"})", {9}, "\xC3\xA9"},
    };
    for (const auto& c : cases) {
        for (auto mode : kAllModes) {
            auto reply = Read<Reply>(c.text, mode);
            ASSERT_TRUE(reply.has_value()) << c.text;
            EXPECT_EQ(reply->list, c.list) << c.text;
            EXPECT_EQ(reply->text, c.textField) << c.text;
        }
    }
}

TEST(Json, NumbersClampToTheFieldType)
{
    // Each value lies outside its field's range except the one for "d". 2147483648 is one above
    // INT32_MAX, and 10000000000000000000 fits an unsigned 64-bit integer but not a signed one.
    // The float must stop at its largest finite value rather than become infinity.
    auto n =
        Read<Numbers>(R"({"i":2147483648,"big":10000000000000000000,"u":-5,"f":1e300,"d":-1e300})", ReadMode::Plain);
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(n->i, INT32_MAX);
    EXPECT_EQ(n->big, INT64_MAX);
    EXPECT_EQ(n->u, 0u);
    EXPECT_EQ(n->f, std::numeric_limits<float>::max());
    EXPECT_EQ(n->d, -1e300);

    // Covers the opposite bounds, with numbers written in exponent form: 5e9 is above the
    // 4294967295 that "u" can hold.
    n = Read<Numbers>(R"({"big":-1e300,"u":5e9,"f":-1e300})", ReadMode::Plain);
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(n->big, INT64_MIN);
    EXPECT_EQ(n->u, UINT32_MAX);
    EXPECT_EQ(n->f, -std::numeric_limits<float>::max());
}

TEST(Json, RecordsInListsFollowTheNestedRecordRule)
{
    // The middle row is null, which is what separates the modes. Plain and Settings keep it as a
    // default record, so the list still has three entries and rows[1].a is 3, while General
    // rejects the whole document.
    const char* text = R"({"rows":[{"a":1},null,{"b":"x"}]})";
    auto plain = Read<Rows>(text, ReadMode::Plain);
    ASSERT_TRUE(plain.has_value());
    ASSERT_EQ(plain->rows.size(), 3u);
    EXPECT_EQ(plain->rows[0].a, 1);
    EXPECT_EQ(plain->rows[1].a, 3);
    EXPECT_EQ(plain->rows[2].b, "x");

    auto settings = Read<Rows>(text, ReadMode::Settings);
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->rows.size(), 3u);

    std::string error;
    EXPECT_FALSE(Read<Rows>(text, ReadMode::General, &error).has_value());
    // The path names the list field without the index of the failing element.
    EXPECT_EQ(error, "rows: record is null");
    // A 5 is the wrong type rather than null, so even Settings refuses it, as it does for a nested
    // record.
    EXPECT_FALSE(Read<Rows>(R"({"rows":[5]})", ReadMode::Settings).has_value());
}

TEST(Json, FailureNamesTheFieldPath)
{
    // One string serves several calls, so each failure has to overwrite the previous message and
    // not append to it.
    std::string error;
    EXPECT_FALSE(Read<Envelope>(R"({"reply":{"status":1}})", ReadMode::General, &error).has_value());
    EXPECT_EQ(error, "reply.data: record is missing");
    EXPECT_FALSE(Read<Reply>(R"({"status":1})", ReadMode::General, &error).has_value());
    EXPECT_EQ(error, "data: record is missing");
    EXPECT_FALSE(Read<Reply>("[]", ReadMode::Plain, &error).has_value());
    EXPECT_EQ(error, "not a JSON object");
    EXPECT_FALSE(Read<Reply>("{", ReadMode::Plain, &error).has_value());
    // rfind at position 0 tests for a prefix; the remaining text comes from the parser.
    EXPECT_EQ(error.rfind("not JSON", 0), 0u) << error;
    // The parser's own code goes with its reason.
    EXPECT_NE(error.find(" (code "), std::string::npos) << error;
}

TEST(Json, NumberTextKeepsTheSpellingOfTheNumberAtAPath)
{
    struct Case {
        const char* json;
        std::optional<std::string> text;
    };
    // The text must come back as written, since a double would turn 1234.50 into 1234.5 and could
    // not hold the 23-digit number exactly. A match counts only once the whole document has proved
    // valid: in the rows with trailing text or a missing brace the 1 has already been seen, yet
    // the result is empty. Repeated keys apply at both levels, so a second "result" without the
    // balance discards the number found in the first.
    const Case cases[] = {
        {R"({"result":{"currentBalance":1234.50}})", "1234.50"},
        {R"({"result":{"currentBalance":-0.0e+00,"x":1}})", "-0.0e+00"},
        {R"({"result":{"currentBalance":70}})", "70"},
        {R"({"result":{"currentBalance":99999999999999999999999}})", "99999999999999999999999"},
        {R"( { "status" : 200 , "result" : { "name" : "a", "currentBalance" : 5.10 } } )", "5.10"},
        // Keys on the way and beside do not confuse it.
        {R"({"currentBalance":1,"result":{"inner":{"currentBalance":2},"currentBalance":3}})", "3"},
        {R"({"result":[{"currentBalance":2}]})", std::nullopt},
        // Not a number there: nothing, the caller keeps the record's text.
        {R"({"result":{"currentBalance":"1234.50"}})", std::nullopt},
        {R"({"result":{"currentBalance":null}})", std::nullopt},
        {R"({"result":{}})", std::nullopt},
        {R"({"result":{"currentBalance":1}} trailing)", std::nullopt},
        {R"({"result":{"currentBalance":1})", std::nullopt},
        // The last of two equal keys wins, as in a parsed object.
        {R"({"result":{"currentBalance":1,"currentBalance":2.50}})", "2.50"},
        {R"({"result":{"currentBalance":1,"currentBalance":"x"}})", std::nullopt},
        {R"({"result":{"currentBalance":1},"result":{"other":2}})", std::nullopt},
        {R"({"result":{"currentBalance":1},"result":{"currentBalance":7}})", "7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine::Json::NumberText(c.json, {"result", "currentBalance"}), c.text) << c.json;
    // An empty path addresses the root value itself.
    EXPECT_EQ(Engine::Json::NumberText("12.0", {}), "12.0");
}

TEST(Json, RecordsNestedInClassesCanBeDescribedBothWays)
{
    Holder::SelfDescribed self{4, "y"};
    EXPECT_EQ(Write(self), "{\"x\":4,\"y\":\"y\"}");
    auto selfBack = Read<Holder::SelfDescribed>(Write(self), ReadMode::Plain);
    ASSERT_TRUE(selfBack.has_value());
    EXPECT_EQ(selfBack->y, "y");

    EXPECT_EQ(Write(Holder::DescribedOutside{9}), "{\"z\":9}");
    auto outside = Read<Holder::DescribedOutside>("{\"z\":9}", ReadMode::Settings);
    ASSERT_TRUE(outside.has_value());
    EXPECT_EQ(outside->z, 9);
}

TEST(Json, ReadsFromAParsedValue)
{
    // value() throws if parsing failed, so a broken literal here ends the test before the reader
    // is called.
    auto value = Engine::Json::Parse(R"({"status":3,"data":{"a":4}})").value();
    auto reply = Read<Reply>(value, ReadMode::General);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->data.a, 4);
    // A parsed value that is no object is refused even in Plain, the mode that forgives the most.
    EXPECT_FALSE(Read<Reply>(boost::json::value(5), ReadMode::Plain).has_value());
}

} // namespace
