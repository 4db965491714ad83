/*
 * Checks the parser that turns one line of JSON into a control command. A well-formed line must
 * give a command whose variant holds the matching type and field values. A malformed one must give
 * no command and an error text that isn't empty.
 */
#include "frontend/headless/ControlCommand.h"

#include <string>

#include <gtest/gtest.h>

using namespace Frontend;

TEST(ControlCommand, ParsesEveryCommand)
{
    auto press = ParseControlCommand(R"({"do":"press","name":"BetValueSelect/100"})");
    // An assertion that stops the test, because the next line dereferences the optional.
    ASSERT_TRUE(press.command);
    EXPECT_EQ(std::get<PressCommand>(*press.command).name, "BetValueSelect/100");

    auto type = ParseControlCommand(R"({"do":"type","name":"LoginScript.EmailId","text":"a@b.c"})");
    ASSERT_TRUE(type.command);
    EXPECT_EQ(std::get<TypeCommand>(*type.command).text, "a@b.c");

    auto pause = ParseControlCommand(R"({"do":"pause","paused":true})");
    ASSERT_TRUE(pause.command);
    EXPECT_TRUE(std::get<PauseCommand>(*pause.command).paused);

    auto network = ParseControlCommand(R"({"do":"network","reachable":false})");
    ASSERT_TRUE(network.command);
    EXPECT_FALSE(std::get<NetworkCommand>(*network.command).reachable);

    // A null path is accepted and means a pick without a path, unlike the number 5, which is
    // refused below.
    auto cancel = ParseControlCommand(R"({"do":"pick","path":null})");
    ASSERT_TRUE(cancel.command);
    EXPECT_FALSE(std::get<PickCommand>(*cancel.command).path);

    auto pick = ParseControlCommand(R"({"do":"pick","path":"/tmp/a.png"})");
    ASSERT_TRUE(pick.command);
    EXPECT_EQ(std::get<PickCommand>(*pick.command).path, "/tmp/a.png");

    for (auto line :
         {R"({"do":"state"})", R"({"do":"quit"})", R"({"do":"key","key":"back"})", R"({"do":"focus","focused":false})"})
        EXPECT_TRUE(ParseControlCommand(line).command) << line;

    // The game screen's keys, as the window has them.
    for (auto key : {"1", "5", "6", "9", "y", "o", "r", "d", "backspace", "c", "l", "s", "h", "v", "f1", "?"}) {
        // The key is spliced between two pieces of text: f1 gives {"do":"key","key":"f1"}.
        auto parsed = ParseControlCommand(std::string(R"({"do":"key","key":")") + key + "\"}");
        ASSERT_TRUE(parsed.command) << key;
        EXPECT_EQ(std::get<KeyCommand>(*parsed.command).key, key);
    }
}

TEST(ControlCommand, RefusesMalformedLines)
{
    // Covers text that isn't JSON, JSON that isn't an object, a missing or unknown "do", and
    // fields that are missing or of the wrong type. Key names are case-sensitive: "r" parses
    // above, "R" is refused here.
    for (auto line : {"", "not json", "[1,2]", R"({"name":"x"})", R"({"do":"jump"})", R"({"do":"press"})",
                      R"({"do":"press","name":3})", R"({"do":"type","name":"x"})", R"({"do":"pause","paused":"yes"})",
                      R"({"do":"key","key":"home"})", R"({"do":"key","key":"R"})", R"({"do":"key","key":"0"})",
                      R"({"do":"pick","path":5})"}) {
        auto parsed = ParseControlCommand(line);
        EXPECT_FALSE(parsed.command) << line;
        EXPECT_FALSE(parsed.error.empty()) << line;
    }
}
