// What the table shows a player beyond the bookkeeping, on the whole game
// screen: the phase banner and the answer to a tap on a closed table, the
// chip that flies to its spot, the lit winning spot, the payout counted up
// on the balance, the empty history strip and the names cut to their cards.

#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "GameScreenTestKit.h"
#include "engine/core/GameObject.h"
#include "engine/core/ui/CanvasGroup.h"
#include "game/DisplayName.h"
#include "game/RoundBanner.h"
#include "game/TableMotion.h"
#include "game/Zorel_CardController.h"
#include "game/Zorel_RoundWinningHandler.h"

namespace {

using GameScreenTest::kFrame;
using Zorel::UI::RoundBanner;

// With `bat` at 0 the player has no entry at all, as in a round they sat out. `history` is oldest
// first and is empty unless a test is about the strip.
boost::json::value Result(int winNo, double win, const std::string& balance, int bat = 100,
                          std::vector<int> history = {})
{
    boost::json::array users;
    if (bat > 0)
        users.push_back({{"userId", "me"},
                         {"bat", bat},
                         {"win", win},
                         {"balance", balance},
                         {"user", {{"name", "Me"}, {"profile_pic", ""}}}});
    return {{"RoundCount", 41},
            {"userIds", users},
            {"winNo", winNo},
            {"previousWin_single", boost::json::array(history.begin(), history.end())}};
}

// Every test starts on an opened screen with no round running, so a test that needs betting calls
// StartRound() itself.
class TableFeedbackTest : public GameScreenTest::Screen {
protected:
    void SetUp() override
    {
        Screen::SetUp();
        Open();
    }
    void Bet(const std::string& spot, int chip)
    {
        Press("BetValueSelect/" + std::to_string(chip));
        Press(spot);
    }
    // Folds visibility and text into one value, so a hidden banner that still holds its old text
    // does not pass for a shown one.
    std::string Banner() const { return Shown("roundBanner") ? TextOf("roundBannerText") : std::string("<none>"); }
    std::vector<std::string> LitTiles() const
    {
        std::vector<std::string> lit;
        for (int k = 0; k < 8; ++k) {
            if (Shown("WinningTile/" + std::to_string(k)))
                lit.push_back(std::to_string(k));
        }
        return lit;
    }
    // The flying chips now, by name.
    static std::vector<std::string> Flights()
    {
        std::vector<std::string> names;
        for (Engine::GameObject* object : Engine::AllObjects()) {
            if (object->name().rfind("chipFlight/", 0) == 0 && object->activeInHierarchy())
                names.push_back(object->name());
        }
        return names;
    }
};

// ---- The phase banner --------------------------------------------------------------------

TEST_F(TableFeedbackTest, TheBannerSaysWhenBettingOpensAndWhenItCloses)
{
    EXPECT_EQ(Banner(), "<none>");
    StartRound();
    Frames(1);
    EXPECT_EQ(Banner(), RoundBanner::openText);
    Advance(RoundBanner::openSeconds + kFrame);
    EXPECT_EQ(Banner(), "<none>");

    // The table closes with the last second, when the bets go out.
    Advance(29 - RoundBanner::openSeconds - 3 * kFrame);
    EXPECT_EQ(Banner(), "<none>");
    Advance(2 * kFrame);
    EXPECT_EQ(Banner(), RoundBanner::closedText);
    Advance(RoundBanner::closedSeconds + kFrame);
    EXPECT_EQ(Banner(), "<none>");
}

TEST_F(TableFeedbackTest, ATapOnAClosedTableIsAnsweredAndBooksNothing)
{
    // Before the first round the wait notice already says so: it pulses.
    ASSERT_TRUE(Shown("waittext"));
    Press("carrot");
    EXPECT_EQ(Banner(), "<none>");
    // The notice is largest halfway through its pulse; the full pulse time after that is more than
    // enough for it to return to its exact size.
    Advance(RoundBanner::pulseSeconds * 0.5);
    EXPECT_GT(Object("waittext")->transform().localScale.x, 1.05f);
    Advance(RoundBanner::pulseSeconds);
    EXPECT_FLOAT_EQ(Object("waittext")->transform().localScale.x, 1.0f);

    StartRound();
    Bet("carrot", 10);
    EXPECT_EQ(Table().CarrotBets, 10);
    Advance(29);
    // The closing banner has to be gone first, or the banner after the tap could not be told from
    // it.
    Advance(RoundBanner::closedSeconds + kFrame);
    EXPECT_EQ(Banner(), "<none>");
    Press("tomato");
    EXPECT_EQ(Banner(), RoundBanner::tapClosedText);
    EXPECT_EQ(Table().TomatoBets, 0);
    EXPECT_EQ(Table().CarrotBets, 10);

    // A tap on an open spot is the bet itself: no banner.
    StartRound();
    // The opening banner is waited out for the same reason: no banner after the bet then means
    // that the bet raised none.
    Advance(RoundBanner::openSeconds + kFrame);
    Bet("tomato", 10);
    EXPECT_EQ(Banner(), "<none>");
    EXPECT_EQ(Table().TomatoBets, 10);
}

TEST_F(TableFeedbackTest, ARoundThatOpensTakesTheScreenFromTheLastResult)
{
    StartRound();
    Bet("chicken", 100);
    Advance(29);
    Deliver("OnTimeUp");
    Deliver("OnWinNo", Result(7, 4500, "5400"));
    EXPECT_TRUE(Shown("Win_Panel"));
    StartRound();
    Frames(1);
    EXPECT_FALSE(Shown("Win_Panel"));
    // Nor does the win pop-up come up over the new countdown later.
    Advance(4);
    // The new round takes away the display of the old result but not its payout, so the balance
    // stays at the server's 5400.
    EXPECT_FALSE(Shown("Win_Text_base"));
    EXPECT_DOUBLE_EQ(Table().balance, 5400);
}

// ---- Motion ------------------------------------------------------------------------------

TEST_F(TableFeedbackTest, AChipFliesFromItsButtonToTheSpotAndIsGone)
{
    StartRound();
    Press("BetValueSelect/1000");
    Press("pizza");
    ASSERT_EQ(Flights(), (std::vector<std::string>{"chipFlight/0"}));
    Engine::GameObject* chip = Object("chipFlight/0");
    const auto start = Object("BetValueSelect/1000")->transform().position();
    const auto spot = Object("pizza")->transform().position();
    // No frame has run since the tap, so the chip is still at its button, give or take one unit.
    EXPECT_NEAR(chip->transform().position().x, start.x, 1.0f);
    EXPECT_NEAR(chip->transform().position().y, start.y, 1.0f);
    Advance(Zorel::UI::TableMotion::flightSeconds * 0.5);
    const auto halfway = chip->transform().position();
    // Halfway is tested by height alone: the spot lies above the button, and the margin of one
    // unit rules out a chip that has not left or has already arrived.
    EXPECT_GT(halfway.y, start.y + 1.0f);
    EXPECT_LT(halfway.y, spot.y - 1.0f);
    Advance(Zorel::UI::TableMotion::flightSeconds);
    EXPECT_TRUE(Flights().empty());
    // The bet itself is the booking's, flight or none.
    EXPECT_EQ(Table().PizzaBets, 1000);

    // A chip refused for the balance does not fly.
    Table().balance = 5;
    Press("pizza");
    EXPECT_TRUE(Flights().empty());
}

TEST_F(TableFeedbackTest, TheWinningSpotIsLitWhileTheResultShows)
{
    struct Case {
        int winNo;
        std::vector<std::string> lit;
    };
    // Outcomes 0 to 7 light their own tile. The side results light four: 8 the tiles 0 to 3, and 9
    // the tiles 4 to 7.
    const Case cases[] = {{5, {"5"}}, {8, {"0", "1", "2", "3"}}, {9, {"4", "5", "6", "7"}}};
    for (const Case& c : cases) {
        StartRound();
        Advance(30);
        Deliver("OnTimeUp");
        EXPECT_TRUE(LitTiles().empty());
        // The player has no bet here, so the lit tiles depend on the outcome and not on a win.
        Deliver("OnWinNo", Result(c.winNo, 0, "1000", 0));
        Frames(1);
        EXPECT_EQ(LitTiles(), c.lit) << c.winNo;
        Advance(8);
        EXPECT_TRUE(LitTiles().empty()) << c.winNo;
    }
}

TEST_F(TableFeedbackTest, TheResultPanelComesInOnceTheNeedleHasReachedTheItem)
{
    StartRound();
    Advance(30);
    Deliver("OnTimeUp");
    Deliver("OnWinNo", Result(2, 0, "1000", 0));
    auto& fade = Need<Engine::UI::CanvasGroup>("Win_Panel");
    // The panel is active from the moment the result arrives but fully transparent, so its alpha
    // and not its visibility tells when the player sees it.
    EXPECT_TRUE(Shown("Win_Panel"));
    Frames(1);
    EXPECT_FLOAT_EQ(fade.alpha, 0.0f);
    Advance(Zorel::Gameplay::Zorel_CardController::spinSeconds);
    EXPECT_FLOAT_EQ(fade.alpha, 0.0f);
    // The spin time has already passed, so it is taken off here, leaving the end of the fade plus
    // a few frames. The check above also needs the hold to last at least as long as the spin; a
    // shorter hold would show the result before the needle stops.
    Advance(Zorel::UI::TableMotion::resultHoldSeconds + Zorel::UI::TableMotion::resultFadeSeconds -
            Zorel::Gameplay::Zorel_CardController::spinSeconds + 2 * kFrame);
    EXPECT_FLOAT_EQ(fade.alpha, 1.0f);
}

TEST_F(TableFeedbackTest, APayoutIsCountedUpOnTheBalanceAndALossIsNot)
{
    StartRound();
    Bet("chicken", 100);
    EXPECT_EQ(TextOf("balanceTxt"), "900");
    Advance(29);
    Deliver("OnTimeUp");
    Deliver("OnWinNo", Result(7, 4500, "5400"));
    // The figure is the server's at once; the label climbs to it.
    EXPECT_DOUBLE_EQ(Table().balance, 5400);
    Advance(Zorel::UI::Zorel_UiHandler::balanceCountSeconds * 0.4);
    const double midway = std::stod(TextOf("balanceTxt"));
    EXPECT_GT(midway, 900);
    EXPECT_LT(midway, 5400);
    // Both balance labels must show the same figure in the middle of the count, not just at its
    // end.
    EXPECT_EQ(TextOf("BalanceTextPro"), TextOf("balanceTxt"));
    Advance(Zorel::UI::Zorel_UiHandler::balanceCountSeconds * 0.6 + kFrame);
    EXPECT_EQ(TextOf("balanceTxt"), "5400");

    Advance(8);
    StartRound();
    Bet("carrot", 100);
    Advance(29);
    Deliver("OnTimeUp");
    // The stake was taken off when the bet was booked, from 5400 to 5300, so the server's figure
    // equals the one on the label and nothing is left to count.
    Deliver("OnWinNo", Result(7, 0, "5300"));
    Frames(1);
    EXPECT_EQ(TextOf("balanceTxt"), "5300");
}

TEST_F(TableFeedbackTest, TheHistoryStripSaysWhatItIsForUntilAResultArrives)
{
    EXPECT_TRUE(Shown("historyEmptyText"));
    StartRound();
    Advance(30);
    Deliver("OnTimeUp");
    Deliver("OnWinNo", Result(3, 0, "1000", 0, {3}));
    // The strip takes up a result after a delay, and the hint gives way when the first slot is
    // filled.
    Advance(Zorel::Gameplay::Zorel_RoundWinningHandler::historyDelaySeconds + kFrame);
    EXPECT_TRUE(Shown("previousWins/0"));
    EXPECT_FALSE(Shown("historyEmptyText"));
}

// ---- Names on small labels -------------------------------------------------------------------

TEST(DisplayName, LongNamesAreCutWithAnEllipsisWithoutSplittingACharacter)
{
    struct Case {
        const char* name;
        size_t max;
        const char* shown;
    };
    // The limit counts characters, not bytes, and includes the ellipsis: 14 keeps 13 letters and
    // spaces of the long name, and 1 leaves room for the ellipsis alone. Accented letters take two
    // bytes in UTF-8, so counting bytes would cut the fifth name too early or in the middle of a
    // letter. A name of exactly the limit is left whole.
    const Case cases[] = {
        {"Demo player", 14, "Demo player"},
        {"Alexandrina Kovalenko", 14, "Alexandrina K\u2026"},
        {"Alexandrina Kovalenko", 12, "Alexandrina\u2026"},
        {"  padded  ", 14, "padded"},
        {"\u00C5sa \u00D6berg-\u00C5kesson", 9, "\u00C5sa \u00D6ber\u2026"},
        {"exactly14chars", 14, "exactly14chars"},
        {"", 5, ""},
        {"abc", 1, "\u2026"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Zorel::UI::DisplayName(c.name, c.max), c.shown) << c.name << " / " << c.max;
}

} // namespace
