/*
 * Checks which balance figures are accepted, first as text, then as JSON values, and then how the
 * checked variants log a refusal. The two tables pair an input with the expected float, or with
 * nullopt for a refusal.
 */
#include "state/BalanceFigure.h"

#include <optional>
#include <string>

#include <boost/json/value.hpp>
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/json/Json.h"

namespace {

TEST(BalanceFigure, OnlyFiguresTheGameCanShowAsSentAreAccepted)
{
    struct Case {
        const char* text;
        std::optional<float> figure;
    };
    // 0.1 passes although no float holds it exactly, while 1234.567891 has more digits than a
    // float can give back. "-0" passes as zero, so the sign alone does not refuse a figure.
    // 9007199254740993 is 2^53 + 1, which even a double rounds.
    const Case cases[] = {
        {"1234.50", 1234.5f},
        {"70", 70.0f},
        {" 10000 ", 10000.0f},
        {"0.1", 0.1f},
        {"0", 0.0f},
        {"-0", 0.0f},
        {"16777216", 16777216.0f},
        {"100000000", 100000000.0f},
        {"-500", std::nullopt},
        {"-0.01", std::nullopt},
        {"1e300", std::nullopt},
        {"1e400", std::nullopt},
        {"NaN", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"Infinity", std::nullopt},
        // A float holds 16777216 for it: showing that would be another figure.
        {"16777217", std::nullopt},
        {"1234.567891", std::nullopt},
        {"9007199254740993", std::nullopt},
        {"", std::nullopt},
        {"12abc", std::nullopt},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(BalanceFigure::Accept(c.text, &why), c.figure) << c.text;
        // A reason must be given exactly when the figure is refused; `why` is fresh for each case,
        // so no earlier text can satisfy this.
        EXPECT_EQ(why.empty(), c.figure.has_value()) << c.text << ": " << why;
    }
}

TEST(BalanceFigure, JsonValuesFollowTheSameRule)
{
    struct Case {
        const char* json;
        std::optional<float> figure;
    };
    // A quoted number is judged like a bare one. 18446744073709551615 is the largest unsigned
    // 64-bit value, and the nearest float is one higher.
    const Case cases[] = {
        {"1234.5", 1234.5f},
        {"\"1234.50\"", 1234.5f},
        {"500", 500.0f},
        {"-500", std::nullopt},
        {"1e300", std::nullopt},
        {"\"NaN\"", std::nullopt},
        {"18446744073709551615", std::nullopt},
        {"16777217", std::nullopt},
        {"null", std::nullopt},
        {"true", std::nullopt},
        {"{}", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto value = Engine::Json::Parse(c.json);
        // Stops the test on a parse failure, since the next line dereferences the value.
        ASSERT_TRUE(value) << c.json;
        EXPECT_EQ(BalanceFigure::AcceptJson(*value), c.figure) << c.json;
    }
}

TEST(BalanceFigure, ARefusalIsLoggedOnceWithItsReason)
{
    Engine::LogCapture log;
    EXPECT_FALSE(BalanceFigure::Checked("-500", "launch"));
    EXPECT_FALSE(BalanceFigure::Checked(-500.0, "balance refresh"));
    // An accepted figure must add no refusal, which is why the count below stays at two after
    // three calls.
    EXPECT_EQ(BalanceFigure::CheckedJson(boost::json::value(70), "launch"), 70.0f);
    EXPECT_EQ(log.Count("Balance refused"), 2u);
    EXPECT_TRUE(log.Contains("Balance refused (launch): \"-500\" is negative"));
    // The number -500.0 is logged as "-500", the same as the text form.
    EXPECT_TRUE(log.Contains("Balance refused (balance refresh): \"-500\" is negative"));
}

} // namespace
