/*
 * Feeds winner payloads to the bar as JSON text and reads the weekly and daily labels back by
 * object name. SetUp builds the boards first, because the bar is fetched from the static inst and
 * must exist by then.
 */
#include "game/setTopWinnerBottom.h"

#include <string>

#include <gtest/gtest.h>

#include "BoardsTestKit.h"

namespace {

class setTopWinnerBottomTest : public BoardsTest::World {
protected:
    void SetUp() override
    {
        World::SetUp();
        BuildBoards();
        bar = setTopWinnerBottom::inst.Get();
        ASSERT_NE(bar, nullptr);
    }
    setTopWinnerBottom* bar = nullptr;
};

TEST_F(setTopWinnerBottomTest, ShowsBothWinnersWithWinnerForAMissingNameAndSaysWhenNobodyWonYet)
{
    struct Case {
        const char* payload;
        const char* weeklyName;
        const char* weeklyAmount;
        const char* dailyName;
        const char* dailyAmount;
    };
    // The amount decides whether somebody won: absent or 0 gives "No winner yet" and a blank
    // amount even beside a name, while 5 with a null name still shows "Winner". A long name is
    // cut: 21 characters become the first 13 and an ellipsis.
    const Case cases[] = {
        {R"({"weekly":{"name":"","amount":900},"daily":{"name":"Ann","amount":120}})", "Winner", "900", "Ann", "120"},
        // Nothing won yet: no stray "Winner 0".
        {R"({"weekly":{"name":"Bo"},"daily":{}})", "No winner yet", "", "No winner yet", ""},
        {R"({"weekly":null,"daily":{"name":null,"amount":5}})", "No winner yet", "", "Winner", "5"},
        {R"({"weekly":{"name":"Alexandrina Kovalenko","amount":7},"daily":{"name":"Ann","amount":0}})",
         "Alexandrina K\u2026", "7", "No winner yet", ""},
    };
    for (const Case& c : cases) {
        bar->SetwinnerData(std::string_view(c.payload));
        EXPECT_EQ(TextOf("userNameWeekly"), c.weeklyName) << c.payload;
        EXPECT_EQ(TextOf("WinAmountWeekly"), c.weeklyAmount) << c.payload;
        EXPECT_EQ(TextOf("userNameDaily"), c.dailyName) << c.payload;
        EXPECT_EQ(TextOf("WinAmountDaily"), c.dailyAmount) << c.payload;
    }
}

TEST_F(setTopWinnerBottomTest, UnreadablePayloadKeepsTheLastWinners)
{
    bar->SetwinnerData(std::string_view(R"({"weekly":{"name":"Bo","amount":3},"daily":{"name":"Al"}})"));
    // An array, plain text and a bare number: none is a JSON object, so none may touch the labels.
    for (const char* payload : {"[1]", "oops", "7"})
        bar->SetwinnerData(std::string_view(payload));
    EXPECT_EQ(TextOf("userNameWeekly"), "Bo");
    EXPECT_EQ(TextOf("WinAmountWeekly"), "3");
}

} // namespace
