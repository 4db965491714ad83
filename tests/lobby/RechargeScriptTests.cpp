/*
 * Drives the recharge panel through RechargeScript::Instance and reads the results back from named
 * UI objects, the check images and the list of calls made to the host. One amount has to reach
 * four places, and copied text has to be the last host call.
 */
#include "lobby/RechargeScript.h"

#include "LobbyPanelsFixture.h"

namespace {

using LobbyScripts::RechargeScript;

class RechargeScriptTest : public LobbyPanelsFixture {};

TEST_F(RechargeScriptTest, AmountGoesToTheInputAndItsThreeLabels)
{
    RechargeScript::Instance->AmountBtn("500");
    EXPECT_EQ(Need<Engine::UI::InputField>("AmountText").text(), "500");
    for (const char* label : {"_amountText_payment", "_amountText_screenshot", "_amountText_Popup"})
        EXPECT_EQ(TextOf(label), "500") << label;
}

TEST_F(RechargeScriptTest, OneCheckImageIsBlackAndTheOthersWhite)
{
    struct Case {
        int chosen;
        std::vector<bool> black;
    };
    // The index counts from zero: 1 blackens only the middle image, while 3 and -1 fall outside
    // the three and leave them all white.
    const Case cases[] = {
        {1, {false, true, false}}, {0, {true, false, false}}, {3, {false, false, false}}, {-1, {false, false, false}}};
    for (const auto& c : cases) {
        RechargeScript::Instance->CheckList(c.chosen);
        std::vector<bool> black;
        for (auto* image : RechargeScript::Instance->_checkImage)
            black.push_back(image->color == Engine::Color::Black());
        EXPECT_EQ(black, c.black) << c.chosen;
    }
}

TEST_F(RechargeScriptTest, CopyPutsTheTextOnTheClipboard)
{
    RechargeScript::Instance->copyText("pay@x");
    EXPECT_EQ(host->Calls().back(), (Engine::HostCall{"setClipboard", {"pay@x"}}));
}

} // namespace
