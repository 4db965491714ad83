#include "engine/net/SocketIOEventParser.h"

#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

namespace Engine::Sio {
namespace {

TEST(SocketIOEventParser, AcceptsANameWithAtMostOneObject)
{
    const struct {
        const char* json;
        const char* name;
        const char* data; // serialised payload, nullptr = none
    } rows[] = {
        {R"(["OnTimerStart"])", "OnTimerStart", nullptr},
        {R"(["OnWinNo",{"winNo":3,"userIds":[]}])", "OnWinNo", R"({"winNo":3,"userIds":[]})"},
        {R"( [ "ev" , { } ] )", "ev", "{}"},
        {R"(["\u00e9v\n",{"a":{"b":[1,2]}}])", "\xc3\xa9v\n", R"({"a":{"b":[1,2]}})"},
        {R"([""])", "", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.json);
        std::string error;
        auto event = ParseEvent(row.json, &error);
        ASSERT_TRUE(event) << error;
        EXPECT_EQ(event->name, row.name);
        ASSERT_EQ(event->data.has_value(), row.data != nullptr);
        if (row.data) {
            EXPECT_EQ(boost::json::serialize(*event->data), row.data);
        }
    }
}

TEST(SocketIOEventParser, RefusesEveryOtherShape)
{
    const std::string deep = std::string(10'000, '[') + std::string(10'000, ']');
    const std::string rows[] = {
        R"(["ev",[1,2]])",    // array payload
        R"(["ev",5])",        // number payload
        R"(["ev","text"])",   // string payload
        R"(["ev",null])",     // null payload
        R"(["ev",true])",     // bool payload
        R"(["ev",{},{}])",    // two objects
        R"(["ev",{}, 1])",    // object and more
        R"([5,{}])",          // name not a string
        R"([{"name":"ev"}])", // name not a string
        R"([])",              // empty array
        R"({"ev":{}})",       // not an array
        R"("ev")",            // not an array
        "not json",           //
        R"(["ev",{)",         // truncated
        R"(["ev"] trailing)", // garbage after the array
        "",                   // nothing
        "[\"\xff\"]",         // invalid UTF-8
        deep,                 // nesting beyond the parser's depth limit
    };
    for (const auto& json : rows) {
        SCOPED_TRACE(json.substr(0, 40));
        std::string error;
        EXPECT_FALSE(ParseEvent(json, &error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
} // namespace Engine::Sio
