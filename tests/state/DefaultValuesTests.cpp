/*
 * Checks the step that turns stored text into a value: an empty text is swapped for the fallback
 * first, and the chosen text is then converted. The fallback is therefore text as well and can
 * itself fail to convert, except in Custom, which takes it ready-made as a value. No store is
 * involved, so plain TEST cases are enough.
 */
#include "state/DefaultValues.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "state/GameControlMode.h"
#include "state/GraphicsMode.h"

namespace {

using DravenuPlugin::DefaultValues;
using DravenuPlugin::ParseError;

TEST(DefaultValues, EmptyStoredTextChoosesTheFallbackBeforeConverting)
{
    EXPECT_EQ(DefaultValues::String("", "x"), "x");
    EXPECT_EQ(DefaultValues::String("a", "x"), "a");
    // Empty text selects "5", which is parsed to 5; with "12" stored the fallback plays no part.
    EXPECT_EQ(DefaultValues::Int("", "5"), 5);
    EXPECT_EQ(DefaultValues::Int("12", "5"), 12);
    EXPECT_EQ(DefaultValues::Float("", "0.5"), 0.5f);
    EXPECT_EQ(DefaultValues::Float("1234.5", "0"), 1234.5f);
    EXPECT_EQ(DefaultValues::Double("", "0.1"), 0.1);
    EXPECT_EQ(DefaultValues::Double("1e3", "0"), 1000.0);
}

TEST(DefaultValues, BoolReadsAnyLetterCase)
{
    // The fallback is the opposite of the expected result, so a text that was ignored would show
    // up as the wrong value.
    for (const char* text : {"True", "true", "TRUE", " true "})
        EXPECT_TRUE(DefaultValues::Bool(text, "false")) << text;
    for (const char* text : {"False", "false", "FALSE"})
        EXPECT_FALSE(DefaultValues::Bool(text, "true")) << text;
    EXPECT_TRUE(DefaultValues::Bool("", "True"));
}

TEST(DefaultValues, CustomReadsEnumerationNamesAndFallsBackOnEmpty)
{
    EXPECT_EQ(DefaultValues::Custom<GraphicsMode>("", GraphicsMode::Medium), GraphicsMode::Medium);
    EXPECT_EQ(DefaultValues::Custom<GraphicsMode>("Ultra", GraphicsMode::Medium), GraphicsMode::Ultra);
    EXPECT_EQ(DefaultValues::Custom<GraphicsMode>("Low", GraphicsMode::Medium), GraphicsMode::Low);
    EXPECT_EQ(DefaultValues::Custom<GameControlMode>("JoystickRight", GameControlMode::Touch),
              GameControlMode::JoystickRight);
    EXPECT_EQ(DefaultValues::Custom<int32_t>("-3", 9), -3);
    EXPECT_EQ(DefaultValues::Custom<int32_t>("", 9), 9);
}

struct FailureCase {
    const char* name;
    std::function<void()> read;
    std::string text;
};

TEST(DefaultValues, ChosenTextThatDoesNotConvertRaisesParseError)
{
    // Text left over after a number is an error, and so is an unusable fallback, even an empty
    // one. Enumeration names must match in case and belong to the requested type: "medium" fails
    // where "Medium" reads, and a number such as "7" is no name.
    const std::vector<FailureCase> cases = {
        {"int", [] { DefaultValues::Int("12x", "0"); }, "12x"},
        {"int fallback", [] { DefaultValues::Int("", "zz"); }, "zz"},
        {"empty fallback", [] { DefaultValues::Int("", ""); }, ""},
        {"float", [] { DefaultValues::Float("1,5", "0"); }, "1,5"},
        {"double", [] { DefaultValues::Double("nope", "0"); }, "nope"},
        {"bool", [] { DefaultValues::Bool("on", "false"); }, "on"},
        {"enum name case", [] { DefaultValues::Custom<GraphicsMode>("medium", GraphicsMode::Medium); }, "medium"},
        {"enum number", [] { DefaultValues::Custom<GraphicsMode>("7", GraphicsMode::Medium); }, "7"},
        {"enum other", [] { DefaultValues::Custom<GameControlMode>("Medium", GameControlMode::Touch); }, "Medium"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.read();
            ADD_FAILURE() << "no ParseError";
        } catch (const ParseError& error) {
            EXPECT_EQ(error.Text(), c.text);
            // These calls are given no key, so the error can carry only the text.
            EXPECT_TRUE(error.Key().empty());
        }
    }
}

} // namespace
