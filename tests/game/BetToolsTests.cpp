// Rebet, double, undo and clear on the real game screen with a scripted
// server: each books or takes back chips through the table's own path, so
// the stored keys, the shown balance and the one send of the round follow;
// a layout that does not fit is refused whole; nothing is taken back once
// the bets are sent.

#include <string>

#include "GameScreenTestKit.h"
#include "engine/core/ui/Button.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/Zorel_BetTools.h"

namespace {

using Engine::PlayerPrefs;
using GameScreenTest::kFrame;
using GameScreenTest::Screen;
using Zorel::Gameplay::Zorel_BetTools;

class BetTools : public Screen {
protected:
    void Bet(const std::string& spot, int chip)
    {
        Press("BetValueSelect/" + std::to_string(chip));
        Press(spot);
    }
    static int Stored(const char* key) { return PlayerPrefs::GetInt(key); }
    bool Interactable(const std::string& name) const
    {
        Engine::GameObject* object = Object(name);
        auto* button = object != nullptr ? object->GetComponent<Engine::UI::Button>() : nullptr;
        return button != nullptr && button->IsInteractable();
    }
    // The last round's accepted layout, as the round recorder keeps it.
    static void Accepted(int64_t round, const std::string& bets)
    {
        PlayerPrefs::SetString("LastAcceptedBets", R"({"userId":"me","gameId":"4","round":)" + std::to_string(round) +
                                                       R"(,"bets":)" + bets + "}");
    }
    boost::json::object LastRecord() const
    {
        const auto frames = Since("OnBetsPlaced");
        if (frames.empty())
            return {};
        return boost::json::parse(frames.back().substr(2)).as_array().at(1).as_object();
    }
};

TEST_F(BetTools, EveryToolWaitsForTheBettingPeriod)
{
    Accepted(6, "[100,0,0,0,0,0,50,0]");
    Open();
    Frames(2);
    for (const char* tool : {"Rebet", "DoubleBets", "UndoBet", "ClearBets"}) {
        EXPECT_FALSE(Interactable(tool)) << tool;
        Press(tool);
    }
    EXPECT_EQ(Stored("CarrotBets"), 0);
    EXPECT_DOUBLE_EQ(Table().balance, 1000);

    StartRound();
    Frames(1);
    EXPECT_TRUE(Interactable("Rebet"));
    // Nothing on the table yet: nothing to double or take back.
    EXPECT_FALSE(Interactable("DoubleBets"));
    EXPECT_FALSE(Interactable("UndoBet"));
    Bet("carrot", 10);
    Frames(1);
    EXPECT_TRUE(Interactable("DoubleBets"));
    EXPECT_TRUE(Interactable("UndoBet"));
    // A table with chips takes no rebet: a second press must not double it.
    EXPECT_FALSE(Interactable("Rebet"));
}

TEST_F(BetTools, RebetBooksTheAcceptedLayoutChipByChipAndTheRoundSendsItOnce)
{
    Accepted(6, "[160,0,0,0,0,0,550,0]");
    Open();
    StartRound();
    Press("BetValueSelect/50");
    Press("Rebet");
    EXPECT_EQ(Stored("CarrotBets"), 160);
    EXPECT_EQ(Stored("PizzaBets"), 550);
    EXPECT_EQ(Stored("isBetPlaced"), 1);
    EXPECT_DOUBLE_EQ(Table().balance, 1000 - 710);
    EXPECT_EQ(Table().ItemTotal(0), 160);
    // 100 + 50 + 10 on carrot, 5 x 100 + 50 on pizza; the selected chip stays.
    EXPECT_EQ(Table().BookedThisRound().size(), 9u);
    EXPECT_EQ(Table().currentChip, Shared::Chip::Chip50);
    EXPECT_TRUE(log.Contains("Rebet of round 6: 710 placed"));

    Advance(29);
    ASSERT_TRUE(SentWithin("OnBetsPlaced", 1));
    EXPECT_EQ(Since("OnBetsPlaced").size(), 1u);
    EXPECT_EQ(LastRecord().at("carrot_total_bets"), 160);
    EXPECT_EQ(LastRecord().at("pizza_total_bets"), 550);
}

TEST_F(BetTools, ALayoutThatDoesNotFitIsRefusedWholeWithTheLowBalanceMessage)
{
    Accepted(6, "[600,0,0,0,0,0,500,0]");
    Open();
    StartRound();
    Press("Rebet");
    EXPECT_TRUE(Shown("balanceBoxText"));
    EXPECT_EQ(Stored("CarrotBets"), 0);
    EXPECT_EQ(Stored("PizzaBets"), 0);
    EXPECT_DOUBLE_EQ(Table().balance, 1000);
    Advance(1.4);
    EXPECT_FALSE(Shown("balanceBoxText"));

    // 300 + 100 doubles to 800 (200 left); doubling again needs 800: refused.
    Bet("carrot", 100);
    Press("carrot");
    Press("carrot");
    Bet("pizza", 100);
    Press("DoubleBets");
    EXPECT_EQ(Stored("CarrotBets"), 600);
    EXPECT_EQ(Stored("PizzaBets"), 200);
    EXPECT_DOUBLE_EQ(Table().balance, 200);
    Press("DoubleBets");
    EXPECT_TRUE(Shown("balanceBoxText"));
    EXPECT_EQ(Stored("CarrotBets"), 600);
    EXPECT_EQ(Stored("PizzaBets"), 200);
    EXPECT_DOUBLE_EQ(Table().balance, 200);
}

TEST_F(BetTools, UndoAndClearTakeChipsBackUntilTheSendAndNeverAfter)
{
    Open();
    StartRound();
    Bet("carrot", 100);
    Bet("pizza", 50);
    Bet("carrot", 10);
    Press("UndoBet");
    EXPECT_EQ(Stored("CarrotBets"), 100);
    EXPECT_DOUBLE_EQ(Table().balance, 850);
    Press("UndoBet");
    EXPECT_EQ(Stored("PizzaBets"), 0);
    EXPECT_FALSE(Shown("Bet_Text/6"));
    EXPECT_DOUBLE_EQ(Table().balance, 900);
    Press("ClearBets");
    EXPECT_EQ(Stored("CarrotBets"), 0);
    EXPECT_EQ(Stored("isBetPlaced"), 0) << "nothing is left to put back after a restart";
    EXPECT_DOUBLE_EQ(Table().balance, 1000);

    Bet("tomato", 50);
    Advance(29);
    ASSERT_TRUE(SentWithin("OnBetsPlaced", 1));
    EXPECT_EQ(LastRecord().at("tomato_total_bets"), 50);
    EXPECT_EQ(LastRecord().at("carrot_total_bets"), 0);
    Frames(1);
    EXPECT_FALSE(Interactable("UndoBet"));
    EXPECT_FALSE(Interactable("ClearBets"));
    EXPECT_FALSE(Table().UndoLastBet()) << "the sent chip is not on the list to take back";
    EXPECT_EQ(Stored("TomatoBets"), 50);
    EXPECT_DOUBLE_EQ(Table().balance, 950);
}

TEST_F(BetTools, UndoLeavesAmountsPutBackAfterARestartAlone)
{
    // A restart in round 9 with 100 on carrot stored and not yet sent.
    PlayerPrefs::SetInt("RoundNumber", 9);
    PlayerPrefs::SetInt("CarrotBets", 100);
    PlayerPrefs::SetInt("isBetPlaced", 1);
    Open();
    Deliver("OnCurrentTimer", boost::json::object{{"RoundCount", 9}, {"gametimer", 20}});
    Frames(1);
    EXPECT_FALSE(Interactable("UndoBet"));
    EXPECT_TRUE(Interactable("DoubleBets"));
    Press("DoubleBets");
    EXPECT_EQ(Stored("CarrotBets"), 200);
    Press("UndoBet");
    EXPECT_EQ(Stored("CarrotBets"), 100);
    EXPECT_FALSE(Table().UndoLastBet());
    EXPECT_EQ(Stored("CarrotBets"), 100);
    EXPECT_EQ(Stored("isBetPlaced"), 1);
}

TEST(Zorel_BetTools, AmountsSplitIntoTheTablesChips)
{
    EXPECT_EQ(Zorel_BetTools::ChipsOf(0), std::vector<int>{});
    EXPECT_EQ(Zorel_BetTools::ChipsOf(160), (std::vector<int>{100, 50, 10}));
    EXPECT_EQ(Zorel_BetTools::ChipsOf(21170), (std::vector<int>{10000, 10000, 1000, 100, 50, 10, 10}));
    EXPECT_FALSE(Zorel_BetTools::ChipsOf(15));
    EXPECT_FALSE(Zorel_BetTools::ChipsOf(5));
}

} // namespace
