/*
 * Plays the betting table through its buttons, server events and stored keys, and checks the
 * balance, the chips, the outgoing record and what the player is told. A chip press lowers the
 * balance and raises both a live total and a stored one; the totals go to the server when the
 * countdown shows "1". The stored keys carry unsent bets across a pause or restart, and the next
 * "OnCurrentTimer" snapshot decides whether they are restored, dropped or reported. Most
 * expectations follow from that cycle, so the order of seeding keys, opening the screen and
 * delivering a snapshot matters.
 */
#include "game/Zorel_UiHandler.h"

#include <atomic>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "GameScreenTestKit.h"
#include "engine/base/Values.h"
#include "engine/core/AudioSource.h"
#include "engine/core/ui/Image.h"
#include "game/AndroidExit.h"
#include "game/Zorel_RoundWinningHandler.h"
#include "state/GameOrigin.h"
#include "state/HostSettings.h"
#include "support/TestServer.h"

namespace {

using Engine::PlayerPrefs;
using GameScreenTest::kFrame;

class Zorel_UiHandlerTest : public GameScreenTest::Screen {
protected:
    void SetUp() override
    {
        Screen::SetUp();
        Open();
    }
    // Selects the chip, then presses the spot, as a player does.
    void Bet(const std::string& spot, int chip)
    {
        Press("BetValueSelect/" + std::to_string(chip));
        Press(spot);
    }
    static int Stored(const char* key) { return PlayerPrefs::GetInt(key); }
    // The payload of the last "OnBetsPlaced" frame.
    boost::json::object LastRecord() const
    {
        const auto frames = Since("OnBetsPlaced");
        // Without a frame the result is an empty object, on which at() throws, so callers first
        // assert that a record was sent.
        if (frames.empty())
            return {};
        // Skips the two characters "42" ahead of the JSON. What remains is an array of event name
        // and payload, so the payload is element 1.
        return boost::json::parse(frames.back().substr(2)).as_array().at(1).as_object();
    }
    std::vector<std::string> Toasts()
    {
        // Runs the host's pending work before reading, so that a toast still waiting there is
        // counted too.
        host->RunPending();
        return host->Toasts();
    }
};

// ---- Booking a chip -------------------------------------------------------------------

struct BookingCase {
    double balance;
    int chip;
    bool booked;
};

void PrintTo(const BookingCase& c, std::ostream* os) { *os << "chip " << c.chip << " on " << c.balance; }

class Booking : public Zorel_UiHandlerTest, public ::testing::WithParamInterface<BookingCase> {};

TEST_P(Booking, AChipIsBookedOnlyWhenTheBalanceCoversIt)
{
    const BookingCase& c = GetParam();
    StartRound();
    // Replaces the balance after the round has started and before the chip is pressed, since the
    // press is what compares the two.
    Table().balance = c.balance;
    Bet("carrot", c.chip);

    const double after = c.booked ? c.balance - c.chip : c.balance;
    EXPECT_DOUBLE_EQ(Table().balance, after);
    EXPECT_EQ(Table().CarrotBets, c.booked ? c.chip : 0);
    EXPECT_EQ(Stored("CarrotBets"), c.booked ? c.chip : 0);
    EXPECT_EQ(Stored("isBetPlaced"), c.booked ? 1 : 0);
    EXPECT_EQ(Shown("Bet_Text/0"), c.booked);
    EXPECT_EQ(Shown("balanceBoxText"), !c.booked);
    if (c.booked) {
        // The balance is stored as a float, so the expected value is narrowed in the same way
        // before comparing.
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("nowcoins"), static_cast<float>(after));
        EXPECT_EQ(TextOf("CarrotBetsTxt"), std::to_string(c.chip));
    }
    // The low-balance message lasts 1.3 s of game time.
    Advance(1.25);
    EXPECT_EQ(Shown("balanceBoxText"), !c.booked);
    // 1.25 s and 0.1 s make 1.35 s, just past the 1.3 s the message lasts.
    Advance(0.1);
    EXPECT_FALSE(Shown("balanceBoxText"));
}

// A balance equal to the chip covers it and drops to 0. At 99.5 the 100 chip is refused whole,
// with no part of it booked.
INSTANTIATE_TEST_SUITE_P(Zorel_UiHandler, Booking,
                         ::testing::Values(BookingCase{1000, 100, true}, BookingCase{100, 100, true},
                                           BookingCase{99.5, 100, false}, BookingCase{0, 10, false}));

TEST_F(Zorel_UiHandlerTest, ChipButtonsSelectTheirValueAndMoveTheHighlight)
{
    Press("BetValueSelect/1000");
    EXPECT_EQ(Table().currentChip, Shared::Chip::Chip1000);
    // Chip 1000 is the fourth button, index 3, so that one alone carries the highlight and white
    // text.
    for (int i = 0; i < 5; ++i) {
        const std::string index = std::to_string(i);
        EXPECT_EQ(Shown("chip_select/" + index), i == 3) << i;
        const auto color = Need<Engine::UI::Text>("chip_select_text/" + index).color;
        EXPECT_EQ(color, i == 3 ? Engine::Color::White() : Engine::Color::Black()) << i;
    }
    // Calls the handler directly with amounts that are no chips. Each must leave the earlier
    // selection in place instead of clearing it.
    for (int notAChip : {20, 0, -10, 100000})
        Table().BetValueSelect(notAChip);
    EXPECT_EQ(Table().currentChip, Shared::Chip::Chip1000);
}

// ---- Sending the round's bets ---------------------------------------------------------------

TEST_F(Zorel_UiHandlerTest, TheRoundsTotalsGoOutOnceWhenTheCountdownShowsOne)
{
    StartRound();
    const double roundStart = clock->Now();
    Bet("carrot", 10);
    // Pressed without choosing a chip again, so the 10 is still selected and counts a second time:
    // 10 + 10 + 50 makes 70.
    Press("carrot");
    Bet("carrot", 50);
    Bet("chicken", 100);
    EXPECT_EQ(Stored("CarrotBets"), 70);
    // 1000 less 70 on carrot and 100 on chicken.
    EXPECT_DOUBLE_EQ(Table().balance, 830);

    // The presses took frames of their own: the last frame before "1" is
    // counted from the round's start.
    Advance(roundStart + 29 - kFrame - clock->Now());
    EXPECT_EQ(TextOf("countdownTxt"), "2");
    // Lets the peer take in all that was sent so far. Otherwise an empty list could just mean that
    // a frame was still on its way.
    ASSERT_TRUE(PeerCaughtUp());
    EXPECT_TRUE(Since("OnBetsPlaced").empty());
    Advance(kFrame);
    EXPECT_EQ(TextOf("countdownTxt"), "1");
    ASSERT_TRUE(SentWithin("OnBetsPlaced", 1));
    // Compared as raw text, so the order of the fields and the number format are fixed as well.
    // User, game and store travel as strings, the totals as numbers.
    EXPECT_EQ(Since("OnBetsPlaced")[0],
              R"(42["OnBetsPlaced",{"userId":"me","gameID":"4","storeId":"store7","carrot_total_bets":70,)"
              R"("papaya_total_bets":0,"cabbage_total_bets":0,"chicken_total_bets":100,"pizza_total_bets":0,)"
              R"("roll_total_bets":0,"hotdog_total_bets":0,"tomato_total_bets":0}])");
    // 70 on carrot and 100 on chicken, the same sum the winning handler receives below.
    EXPECT_EQ(Stored("TotalBetServer"), 170);
    EXPECT_EQ(Stored("isBetSentServer"), 1);
    // The live flag falls with the send while the stored isBetSentServer rises: the chips are no
    // longer waiting to go out.
    EXPECT_FALSE(Table().isBetPlaced);
    EXPECT_DOUBLE_EQ(Zorel::Gameplay::Zorel_RoundWinningHandler::Instance->total_bet, 170);

    // The spots closed with the send: a late press books nothing.
    Press("carrot");
    EXPECT_EQ(Table().CarrotBets, 70);
    // Carries the clock past the end of the countdown, where a second send would show up in the
    // count.
    Advance(3);
    ASSERT_TRUE(PeerCaughtUp());
    EXPECT_EQ(Since("OnBetsPlaced").size(), 1u);
}

TEST_F(Zorel_UiHandlerTest, ARoundWithoutChipsStillSendsEightZeros)
{
    StartRound();
    Advance(29);
    ASSERT_TRUE(SentWithin("OnBetsPlaced", 1));
    const auto record = LastRecord();
    for (const char* key : {"carrot_total_bets", "papaya_total_bets", "cabbage_total_bets", "chicken_total_bets",
                            "pizza_total_bets", "roll_total_bets", "hotdog_total_bets", "tomato_total_bets"})
        EXPECT_EQ(record.at(key).as_int64(), 0) << key;
    // The record goes out even when empty, but it does not count as sent bets, so neither the flag
    // nor a total is stored.
    EXPECT_EQ(Stored("isBetSentServer"), 0);
    EXPECT_FALSE(PlayerPrefs::HasKey("TotalBetServer"));
}

// ---- Joining a round in progress -------------------------------------------------------------

struct RejoinCase {
    // Together with savedGameId this tells whose bets the stored keys are. Both must match the
    // running round and game for a restore.
    int storedRound;
    std::string savedGameId;
    int betPlaced;
    // 1 means the server already has the bets. They are then not charged again and not reported as
    // lost.
    int betSent;
    int serverRound;
    int secondsLeft;
    bool restored;
    std::string logLine;
    int roundAfter;
    // The stored carrot total after the join: kept for this round, dropped
    // when the bets can never be placed.
    int carrotAfter;
    // What the player is told about bets that were not placed.
    std::vector<std::string> toasts;
};

void PrintTo(const RejoinCase& c, std::ostream* os)
{
    *os << "stored round " << c.storedRound << ", placed " << c.betPlaced << ", sent " << c.betSent << ", server round "
        << c.serverRound << " with " << c.secondsLeft << " s left";
}

class Rejoin : public Zorel_UiHandlerTest, public ::testing::WithParamInterface<RejoinCase> {};

TEST_P(Rejoin, StoredBetsComeBackOnlyInTheSameRoundOfTheSameGameWithTimeLeft)
{
    const RejoinCase& c = GetParam();
    // Seeds the keys as an earlier run would have left them. This has to happen before the
    // snapshot is delivered, because the join reads them.
    PlayerPrefs::SetInt("RoundNumber", c.storedRound);
    PlayerPrefs::SetString("GameIdSaved", c.savedGameId);
    PlayerPrefs::SetInt("isBetPlaced", c.betPlaced);
    PlayerPrefs::SetInt("isBetSentServer", c.betSent);
    PlayerPrefs::SetInt("CarrotBets", 70);
    PlayerPrefs::SetInt("PizzaBets", 30);
    Table().balance = 1000;
    Deliver("OnCurrentTimer", {{"RoundCount", c.serverRound}, {"gametimer", c.secondsLeft}});

    EXPECT_TRUE(log.Contains(c.logLine)) << c.logLine;
    // The server's round replaces the stored one whether or not the bets came back, so a later
    // join compares against the new number.
    EXPECT_EQ(Stored("RoundNumber"), c.roundAfter);
    // Indexes 0 and 6 belong to carrot and pizza, the two items with stored chips. Index 1 has
    // none and must stay hidden even after a restore.
    EXPECT_EQ(Shown("Bet_TextGameobject/0"), c.restored);
    EXPECT_EQ(Shown("Bet_TextGameobject/6"), c.restored);
    EXPECT_FALSE(Shown("Bet_TextGameobject/1"));
    // Bets the server already has are in the balance the launch fetched.
    const bool takenOff = c.restored && c.betSent == 0;
    // Unsent chips are charged now: 1000 - 70 - 30 = 900. In the other cases the balance stays at
    // 1000.
    EXPECT_DOUBLE_EQ(Table().balance, takenOff ? 900 : 1000);
    EXPECT_EQ(Stored("isReconnect"), c.restored ? 1 : 0);
    EXPECT_EQ(Table().isBetPlaced, c.restored);
    if (c.restored) {
        EXPECT_EQ(TextOf("CarrotBetsTxt1"), "70");
        EXPECT_EQ(TextOf("PizzaBetsTxt1"), "30");
        // The winning handler needs the full stake of 70 + 30 even when the bets had been sent
        // before and nothing is charged.
        EXPECT_EQ(Zorel::Gameplay::Zorel_RoundWinningHandler::Instance->total_bet, 100);
    }
    if (takenOff) {
        EXPECT_TRUE(log.Contains("Balance after rebetss - 900 , balanceTxt.text - 900 ,  total bet - 100"));
    }
    // The countdown start that follows clears the live totals; the keys
    // hold what is still to be sent or settled.
    EXPECT_EQ(Table().CarrotBets, 0);
    EXPECT_EQ(Stored("CarrotBets"), c.carrotAfter);
    EXPECT_EQ(Stored("PizzaBets"), c.carrotAfter == 0 ? 0 : 30);
    // Dropping the amounts must drop the flag too, or a later join would take the empty keys for
    // placed bets.
    if (c.carrotAfter == 0) {
        EXPECT_EQ(Stored("isBetPlaced"), 0);
    }
    EXPECT_EQ(Toasts(), c.toasts);
}

const std::string kTooLate = "Your bets came too late for this round and were not placed. Nothing was charged.";
const std::string kEarlier = "Your bets of an earlier round were not placed. Nothing was charged.";

// Each case changes round, game, flags or time left from the first one. Bets that were sent keep
// their keys within their own round, since its result is still to come, and lose them in silence
// once another round runs. A toast appears just where bets were placed but never sent.
INSTANTIATE_TEST_SUITE_P(
    Zorel_UiHandler, Rejoin,
    ::testing::Values(
        RejoinCase{7, "4", 1, 0, 7, 12, true, "Time available - 12", 7, 70, {}},
        // Restored after they went out: shown and resent, not charged again.
        RejoinCase{7, "4", 1, 1, 7, 12, true, "Time available - 12", 7, 70, {}},
        // Too late to send: the player hears that nothing was placed.
        RejoinCase{7, "4", 1, 0, 7, 1, false, "Time not available - 1", 7, 0, {kTooLate}},
        // Too late, but the server took them before the restart.
        RejoinCase{7, "4", 1, 1, 7, 1, false, "Time not available - 1", 7, 70, {}},
        RejoinCase{7, "4", 0, 0, 7, 12, false, "else stop here \n isBetPlaced - 0 And isBetSentServer - 0", 7, 70, {}},
        // Another round: the old round's bets never come back, and unsent
        // ones are reported.
        RejoinCase{6, "4", 1, 0, 7, 12, false, "different game running RoundNumber - 7", 7, 0, {kEarlier}},
        RejoinCase{6, "4", 1, 1, 7, 12, false, "different game running RoundNumber - 7", 7, 0, {}},
        RejoinCase{7, "5", 1, 0, 7, 12, false, "different game running RoundNumber - 7", 7, 0, {kEarlier}}));

TEST_F(Zorel_UiHandlerTest, RestoredBetsAndChipsAddedSinceAreResentTogether)
{
    PlayerPrefs::SetInt("RoundNumber", 7);
    PlayerPrefs::SetInt("isBetPlaced", 1);
    PlayerPrefs::SetInt("CarrotBets", 70);
    PlayerPrefs::SetInt("PizzaBets", 30);
    Table().balance = 1000;
    Deliver("OnCurrentTimer", {{"RoundCount", 7}, {"gametimer", 12}});

    // A new chip on a restored item adds to its stored amount.
    Bet("carrot", 10);
    EXPECT_EQ(Stored("CarrotBets"), 80);
    // 1000 less the restored 100 and the new 10.
    EXPECT_DOUBLE_EQ(Table().balance, 890);

    // Eleven of the twelve seconds pass, so the countdown shows "1" and the send is due.
    Advance(11);
    ASSERT_TRUE(SentWithin("OnBetsPlaced", 1));
    const auto record = LastRecord();
    EXPECT_EQ(record.at("carrot_total_bets").as_int64(), 80);
    EXPECT_EQ(record.at("pizza_total_bets").as_int64(), 30);
    // The restore ends with the send. The flag must not linger, or the next round would be treated
    // as a rejoined one.
    EXPECT_EQ(Stored("isReconnect"), 0);
    // 80 on carrot and 30 on pizza.
    EXPECT_EQ(Stored("TotalBetServer"), 110);
    EXPECT_TRUE(log.Contains("storeId: store7"));
    EXPECT_TRUE(log.Contains("gameID: 4"));

    // The next round books as usual again.
    StartRound();
    Bet("carrot", 10);
    // Starts again from 10 rather than adding to the 80 of the round before.
    EXPECT_EQ(Stored("CarrotBets"), 10);
}

// ---- The server's reply ---------------------------------------------------------------------

struct ReplyCase {
    std::string reply;
    double balanceAfter;
    std::vector<std::string> toasts;
    // Without a value the reply must leave the "nowcoins" key unwritten, not merely unchanged.
    std::optional<float> nowcoins;
    std::string logLine;
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.reply; }

class Reply : public Zorel_UiHandlerTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(Reply, TheServersBalanceWinsAndARefusalIsShown)
{
    const ReplyCase& c = GetParam();
    Table().balance = 900;
    // The round's send carried chips.
    Table().isBetSentServer = true;
    // Removes any earlier value so that HasKey below shows whether this reply wrote one.
    PlayerPrefs::DeleteKey("nowcoins");
    // Builds the frame as raw text, with the reply as the second array element, so it passes
    // through the same parsing as a real one.
    Deliver(GameScreenTest::Strings{"42[\"OnBetsPlaced\"," + c.reply + "]"});

    EXPECT_DOUBLE_EQ(Table().balance, c.balanceAfter);
    EXPECT_EQ(Toasts(), c.toasts);
    EXPECT_EQ(PlayerPrefs::HasKey("nowcoins"), c.nowcoins.has_value());
    if (c.nowcoins) {
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("nowcoins"), *c.nowcoins);
    }
    EXPECT_TRUE(log.Contains(c.logLine)) << c.logLine;
    // A refusal marks the round, so that its result can say nothing was taken.
    EXPECT_EQ(Table().betsRefused, !c.toasts.empty());
    // The balance text is checked one frame later, to give the screen an update in which to take
    // over the new figure.
    Frames(1);
    EXPECT_EQ(TextOf("balanceTxt"), Engine::FormatGeneral(c.balanceAfter));
}

// The status inside "data" decides, not the outer one: the first case has an outer 1 and succeeds,
// while an outer 200 without "data" is not read. A figure is taken from a refusal as well, as the
// 400 with 1000 shows, and a refusal without a message gets a default text.
INSTANTIATE_TEST_SUITE_P(
    Zorel_UiHandler, Reply,
    ::testing::Values(
        ReplyCase{R"({"status":1,"data":{"status":200,"message":"placed","result":{"currentBalance":930.1}}})",
                  930.1,
                  {},
                  930.1f,
                  "200 - placed"},
        ReplyCase{R"({"data":{"status":400,"message":"Bets closed","result":{"currentBalance":1000}}})",
                  1000,
                  {"Bets closed"},
                  1000.0f,
                  "400 - Bets closed"},
        ReplyCase{R"({"data":{"status":200,"message":"same","result":{"currentBalance":900}}})",
                  900,
                  {},
                  900.0f,
                  "current coins - 900"},
        ReplyCase{R"({"status":200,"message":"no data"})", 900, {}, std::nullopt, "OnBetsPlaced reply not read"},
        // A refusal without a figure still reaches the player, and the
        // balance stays as it was.
        ReplyCase{R"({"data":{"status":400,"message":"Not enough balance for these bets"}})",
                  900,
                  {"Not enough balance for these bets"},
                  std::nullopt,
                  "400 - Not enough balance for these bets"},
        ReplyCase{R"({"data":{"status":400}})", 900, {"Your bets were not placed"}, std::nullopt, "400 - "},
        ReplyCase{R"({"data":{"status":200,"message":"no figure","result":{"currentBalance":"lots"}}})",
                  900,
                  {},
                  std::nullopt,
                  "OnBetsPlaced reply without a balance"}));

// ---- Win pop-up -----------------------------------------------------------------------------

TEST_F(Zorel_UiHandlerTest, AWinShowsPlusTheAmountForTwoSecondsAndTakesTheBalance)
{
    Table().balance = 800;
    // With a win of 0 nothing happens at all: the 1500 passed as the new balance is not taken
    // either.
    Table().StartCoroutine(Table().WinAmount(1500, 0));
    EXPECT_FALSE(Shown("Win_Text_base"));
    EXPECT_DOUBLE_EQ(Table().balance, 800);

    Table().StartCoroutine(Table().WinAmount(1500, 700.5));
    EXPECT_TRUE(Shown("Win_Text_base"));
    EXPECT_EQ(TextOf("Win_Amount_text"), "+ 700.5");
    EXPECT_DOUBLE_EQ(Table().balance, 1500);
    // Stops one frame before the two seconds are over. The two frames that follow end one frame
    // after them.
    Advance(2 - kFrame);
    EXPECT_TRUE(Shown("Win_Text_base"));
    Advance(2 * kFrame);
    EXPECT_FALSE(Shown("Win_Text_base"));
}

// ---- The screen -----------------------------------------------------------------------------

struct StoredBalanceCase {
    std::string stored;
    double shown;
    bool logged;
};

void PrintTo(const StoredBalanceCase& c, std::ostream* os) { *os << "stored \"" << c.stored << '"'; }

// Builds on the plain screen fixture because Zorel_UiHandlerTest opens the screen in SetUp, and
// here the stored balance must be in place before Open.
class StoredBalance : public GameScreenTest::Screen, public ::testing::WithParamInterface<StoredBalanceCase> {};

TEST_P(StoredBalance, TheScreenStartsFromTheStoredBalanceWhenItIsANumber)
{
    PlayerPrefs::SetString("currentBalance", GetParam().stored);
    Open();
    EXPECT_DOUBLE_EQ(Table().balance, GetParam().shown);
    EXPECT_EQ(TextOf("balanceTxt"), Engine::FormatGeneral(GetParam().shown));
    EXPECT_EQ(TextOf("BalanceTextPro"), Engine::FormatGeneral(GetParam().shown));
    EXPECT_EQ(log.Contains("currentBalance is not a number: \"" + GetParam().stored + "\""), GetParam().logged);
}

// A leading space is accepted, but letters after the digits spoil the whole value instead of
// yielding 12. The text "nan" is refused too, although common number parsers accept it.
INSTANTIATE_TEST_SUITE_P(Zorel_UiHandler, StoredBalance,
                         ::testing::Values(StoredBalanceCase{"1000", 1000, false},
                                           StoredBalanceCase{" 250.75", 250.75, false},
                                           StoredBalanceCase{"12x", 0, true}, StoredBalanceCase{"", 0, true},
                                           StoredBalanceCase{"nan", 0, true}));

TEST_F(Zorel_UiHandlerTest, PausingCoversClearsAndUnsubscribesAndResumingRestoresTheRound)
{
    Deliver("OnCurrentTimer", {{"RoundCount", 9}, {"gametimer", 20}});
    Bet("carrot", 100);
    runtime->QueuePause(true);
    // The queued pause takes effect when the next frame runs.
    Frames(1);
    EXPECT_TRUE(Shown("pausePanel"));
    // A pause is no network loss, and the panel says which it is.
    EXPECT_EQ(TextOf("pauseMessage"), "Game paused");
    EXPECT_EQ(Object("pauseIcon")->GetComponent<Engine::UI::Image>()->sprite, "pause_icon");
    // The live totals go, but the stored 100 below stays, and that is what the resume restores
    // from.
    EXPECT_EQ(Table().CarrotBets, 0);
    EXPECT_FALSE(Shown("Bet_Text/0"));
    EXPECT_EQ(Stored("CarrotBets"), 100);
    Deliver("OnCurrentTimer", {{"RoundCount", 9}, {"gametimer", 15}});
    // Still the one line from the first snapshot: the second found no subscriber.
    EXPECT_EQ(log.Count("OnCurrentTimer  - "), 1u);

    runtime->QueuePause(false);
    // Waits for the launch and for the new screen's handler, since the old one is gone by then and
    // Table() needs a live one.
    ASSERT_TRUE(FramesUntil([&] { return launches == 1 && Zorel::UI::Zorel_UiHandler::Instance.Get() != nullptr; }));
    Frames(1);
    Deliver("OnCurrentTimer", {{"RoundCount", 9}, {"gametimer", 15}});
    EXPECT_TRUE(Shown("Bet_TextGameobject/0"));
    EXPECT_EQ(TextOf("CarrotBetsTxt1"), "100");
    // The reopened screen starts from 1000 again, and the restore takes the unsent 100 off once.
    EXPECT_DOUBLE_EQ(Table().balance, 900);
}

TEST_F(Zorel_UiHandlerTest, ALostNetworkCoversTheTableAndItsReturnReloadsFiveSecondsLater)
{
    host->SetReachable(false);
    // The network is looked at about every 0.1 s, so one frame more is enough for the loss to be
    // noticed.
    Advance(0.1 + kFrame);
    EXPECT_TRUE(Shown("pausePanel"));
    EXPECT_EQ(TextOf("pauseMessage"), "No network. Reconnecting...");
    EXPECT_EQ(Object("pauseIcon")->GetComponent<Engine::UI::Image>()->sprite, "no_network");
    Advance(1);
    // Covering the table happens once per loss, while the check itself repeats: at least ten times
    // in the 1.1 s so far.
    EXPECT_EQ(log.Count("3 . NotReachable====="), 1u);
    EXPECT_GE(log.Count("1 . NotReachable====="), 10u);
    EXPECT_EQ(log.Count("1 . NotReachable====="), log.Count("4 . NotReachable====="));

    host->SetReachable(true);
    Advance(0.1 + kFrame);
    EXPECT_TRUE(log.Contains("Reachable Exit lobby and relaod====="));
    EXPECT_EQ(TextOf("pauseMessage"), "Back online. Rejoining...");
    // The game events are off the socket before the reload.
    Deliver("OnCurrentTimer", {{"RoundCount", 9}, {"gametimer", 15}});
    EXPECT_EQ(log.Count("OnCurrentTimer  - "), 0u);
    // The return was noticed at most 0.1 s and a frame before this, so 4.8 s more still falls
    // short of five seconds. The further 0.3 s goes past them.
    Advance(4.8);
    EXPECT_EQ(launches, 0);
    Advance(0.3);
    EXPECT_TRUE(log.Contains("Now loading new scene...."));
    EXPECT_EQ(launches, 1);
}

TEST_F(Zorel_UiHandlerTest, TheBackKeyOpensTheExitPopupWhichHoldsTheTableUntilNo)
{
    PlayerPrefs::SetString("GameIdSaved", "old");
    StartRound();
    runtime->QueueKey(Engine::Key::Back);
    Frames(1);
    EXPECT_TRUE(Shown("exitPopup"));
    // The stale id has been replaced by this game's own, which a later rejoin compares against.
    EXPECT_EQ(PlayerPrefs::GetString("GameIdSaved"), "4");

    // The popup lies over the table, so this press must not reach the spot. The same press counts
    // once the popup is closed.
    Press("carrot");
    EXPECT_EQ(Table().CarrotBets, 0);
    Press("onNoExit");
    EXPECT_FALSE(Shown("exitPopup"));
    Press("carrot");
    // No chip was chosen in this test, so the default 10 is booked.
    EXPECT_EQ(Table().CarrotBets, 10);

    Press("ExitLobby");
    Press("onExityes");
    Frames(1);
    EXPECT_TRUE(runtime->IsQuitRequested());
}

// Opened from the lobby, leaving the game goes back to the lobby instead of
// closing the application, and takes the socket with it.
TEST_F(Zorel_UiHandlerTest, YesReturnsToTheLobbyThatOpenedTheGame)
{
    GameOrigin::SetOpenedFromLobby(true);
    StartRound();
    Press("ExitLobby");
    Press("onExityes");
    Frames(2);
    EXPECT_FALSE(runtime->IsQuitRequested());
    EXPECT_EQ(Engine::SceneManager::GetActiveScene().name, "MainScene");
    // The socket must not survive into the lobby, and the origin flag must be reset so that it
    // does not affect a later opening.
    EXPECT_EQ(SocketIO::SocketIOComponent::instance.Get(), nullptr);
    EXPECT_FALSE(GameOrigin::OpenedFromLobby());
    // The fixture's own pointer refers to the component that just went away, so it is cleared
    // before teardown could use it.
    socket = nullptr;
}

TEST_F(Zorel_UiHandlerTest, TheMusicButtonPausesAndResumesAtTheSamePlace)
{
    Engine::AudioSource* music = Table().BgSound;
    ASSERT_TRUE(music->isPlaying());
    // Moves the music away from its start, so that a resume from zero would be told apart from a
    // resume at the same place.
    Advance(3);
    Press("soundONOFF");
    const double pausedAt = music->time();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_TRUE(Shown("soundOff"));
    EXPECT_FALSE(Shown("soundOn"));

    // Time spent paused must not move the position: two seconds here would far exceed the
    // tolerance of two frames below.
    Advance(2);
    Press("soundONOFF");
    EXPECT_TRUE(music->isPlaying());
    EXPECT_NEAR(music->time(), pausedAt, 2 * kFrame);
    EXPECT_FALSE(Shown("soundOff"));
    EXPECT_TRUE(Shown("soundOn"));
}

// ---- Balance refresh ------------------------------------------------------------------------

struct RefreshCase {
    std::string answer;
    double balanceAfter;
    std::string logLine;
};

void PrintTo(const RefreshCase& c, std::ostream* os) { *os << c.answer; }

class Refresh : public Zorel_UiHandlerTest, public ::testing::WithParamInterface<RefreshCase> {
protected:
    void TearDown() override
    {
        // The settings are shared by the whole process, so the changed host would reach later
        // tests if it were not put back.
        HostSettings::Current() = saved;
        Zorel_UiHandlerTest::TearDown();
    }
    // Copied when the fixture is built, before the test body can change the host.
    HostSettings saved = HostSettings::Current();
};

TEST_P(Refresh, TheBalanceServiceAnswerReplacesTheBalanceOnlyWithStatus200AndAFigure)
{
    // Answers each request with the case's text, whatever was asked. What was asked is checked
    // afterwards from the recorded requests.
    HttpTest::TestServer server([&](const HttpTest::Received&) {
        HttpTest::Reply reply;
        reply.body = GetParam().answer;
        return reply;
    });
    HostSettings::Current().balanceHost = "127.0.0.1:" + std::to_string(server.Port());
    Table().balance = 500;
    Press("RefreshCoins");
    // The answer comes over a real connection, so the number of frames it takes is not fixed. The
    // log line marks the moment it has been handled.
    ASSERT_TRUE(FramesUntil([&] { return log.Contains(GetParam().logLine); })) << GetParam().logLine;

    EXPECT_DOUBLE_EQ(Table().balance, GetParam().balanceAfter);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].method, "POST");
    EXPECT_EQ(server.Requests()[0].target, "/auth/login");
    EXPECT_EQ(server.Requests()[0].body, "userId=me");
    // 500 is the balance set above, so any other expected value means the answer was accepted and
    // must have been stored too.
    if (GetParam().balanceAfter != 500) {
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("currentBalance"), static_cast<float>(GetParam().balanceAfter));
    }
}

// A balance has to survive storage as a float. 1e300 lies beyond a float's range, and 16777217 is
// 2^24 + 1, the first whole number a float cannot hold: it would turn into 16777216.
INSTANTIATE_TEST_SUITE_P(
    Zorel_UiHandler, Refresh,
    ::testing::Values(
        RefreshCase{R"({"status":200,"message":"","result":{"currentBalance":1234.5}})", 1234.5,
                    "Data Recieved successfully.... "},
        RefreshCase{R"({"status":400,"message":"no such player"})", 500, "Error Retriving Data"},
        RefreshCase{R"({"status":200,"result":{"name":"x"}})", 500, "Balance answer without a balance"},
        RefreshCase{"not json", 500, "Balance answer not read"},
        // Figures that cannot be shown as sent keep the last good one.
        RefreshCase{R"({"status":200,"result":{"currentBalance":-500}})", 500, "Balance refused (balance refresh)"},
        RefreshCase{R"({"status":200,"result":{"currentBalance":1e300}})", 500, "Balance refused (balance refresh)"},
        RefreshCase{R"({"status":200,"result":{"currentBalance":16777217}})", 500,
                    "Balance refused (balance refresh)"}));

// ---- Money across reloads and refreshes -------------------------------------------------------

class Zorel_UiHandlerRounds : public Zorel_UiHandlerTest {
protected:
    // To the background and back: the launch stand-in opens the game screen
    // again, as the real launch screen does after its balance answer.
    void PauseAndResume()
    {
        // Compared with the count before, not with a fixed number, so the helper can be used
        // several times in one test.
        const int before = launches;
        runtime->QueuePause(true);
        // The pause needs a frame of its own before the resume is queued, so that the screen
        // really goes through both.
        Frames(1);
        runtime->QueuePause(false);
        ASSERT_TRUE(FramesUntil([&] { return launches == before + 1 && Zorel::UI::Zorel_UiHandler::Instance.Get(); }));
        Frames(1);
    }
};

// 100 on carrot, a pause longer than the round, a resume in the next round,
// then another pause and resume: the old round's chip never comes back, so
// the server never takes it for a round the player did not bet in.
TEST_F(Zorel_UiHandlerRounds, BetsOfARoundThatEndedUnseenNeverComeBackInALaterRound)
{
    Deliver("OnCurrentTimer", {{"RoundCount", 9}, {"gametimer", 20}});
    Bet("carrot", 100);
    ASSERT_EQ(Stored("CarrotBets"), 100);
    PauseAndResume();
    Deliver("OnCurrentTimer", {{"RoundCount", 10}, {"gametimer", 20}});
    EXPECT_EQ(Toasts(), std::vector<std::string>{kEarlier});
    EXPECT_EQ(Stored("CarrotBets"), 0);
    EXPECT_EQ(Stored("isBetPlaced"), 0);

    // The second resume is the harder one: the stored round is now 10 and matches the server's, so
    // an amount left in the keys would pass as a bet of this round.
    PauseAndResume();
    Deliver("OnCurrentTimer", {{"RoundCount", 10}, {"gametimer", 15}});
    EXPECT_FALSE(log.Contains("==== AutoBetApply ===== "));
    EXPECT_FALSE(Shown("Bet_TextGameobject/0"));
    EXPECT_DOUBLE_EQ(Table().balance, 1000);
    // A snapshot with 15 s left reaches "1" after 14 s, so the send has happened by now.
    Advance(15);
    ASSERT_TRUE(SentWithin("OnBetsPlaced", 1));
    EXPECT_EQ(LastRecord().at("carrot_total_bets").as_int64(), 0);
}

// Two snapshots of one round on one screen take the restored chips off once.
TEST_F(Zorel_UiHandlerRounds, ASecondSnapshotOfTheSameRoundTakesNothingOffTwice)
{
    PlayerPrefs::SetInt("RoundNumber", 7);
    PlayerPrefs::SetInt("isBetPlaced", 1);
    PlayerPrefs::SetInt("CarrotBets", 70);
    Table().balance = 1000;
    Deliver("OnCurrentTimer", {{"RoundCount", 7}, {"gametimer", 12}});
    Bet("carrot", 10);
    // 1000 less the restored 70 and the new 10. The second snapshot finds 80 in the stored key and
    // must not charge it again.
    EXPECT_DOUBLE_EQ(Table().balance, 920);
    Deliver("OnCurrentTimer", {{"RoundCount", 7}, {"gametimer", 11}});
    EXPECT_EQ(TextOf("CarrotBetsTxt1"), "80");
    EXPECT_DOUBLE_EQ(Table().balance, 920);
}

TEST_F(Zorel_UiHandlerRounds, ARefreshDuringBettingKeepsTheChipsOnTheTableOffTheBalance)
{
    const HostSettings saved = HostSettings::Current();
    // Atomic because the test changes the figure while the server's handler may be reading it.
    std::atomic<int> serverCoins{1000};
    HttpTest::TestServer server([&](const HttpTest::Received&) {
        HttpTest::Reply reply;
        reply.body =
            R"({"status":200,"message":"","result":{"currentBalance":)" + std::to_string(serverCoins.load()) + "}}";
        return reply;
    });
    HostSettings::Current().balanceHost = "127.0.0.1:" + std::to_string(server.Port());
    // The log is never cleared here, so the argument is the total number of answers so far and not
    // those of this call. A failed ASSERT leaves just the lambda, not the test.
    auto refresh = [&](size_t answers) {
        Press("RefreshCoins");
        ASSERT_TRUE(FramesUntil([&] { return log.Count("Data Recieved successfully.... ") == answers; }));
    };

    // Restored 70 and two new chips: the server has none of them yet.
    PlayerPrefs::SetInt("RoundNumber", 7);
    PlayerPrefs::SetInt("isBetPlaced", 1);
    PlayerPrefs::SetInt("CarrotBets", 70);
    Deliver("OnCurrentTimer", {{"RoundCount", 7}, {"gametimer", 12}});
    Bet("pizza", 100);
    Bet("carrot", 50);
    // 1000 less 70, 100 and 50.
    EXPECT_DOUBLE_EQ(Table().balance, 780);
    refresh(1);
    // The server still answers 1000, from which the 220 on the table has to be taken off again.
    EXPECT_DOUBLE_EQ(Table().balance, 780);
    // The same coins cannot be bet twice: 780 is all there is.
    Bet("tomato", 1000);
    EXPECT_TRUE(Shown("balanceBoxText"));

    // Once they went out the server's figure holds them, and stands.
    Advance(11);
    ASSERT_TRUE(SentWithin("OnBetsPlaced", 1));
    // Now the server has charged the 220 itself. Taking it off once more would give 560.
    serverCoins = 780;
    refresh(2);
    EXPECT_DOUBLE_EQ(Table().balance, 780);
    // This fixture does not restore the settings in its teardown, so the test puts them back
    // itself.
    HostSettings::Current() = saved;
}

TEST_F(Zorel_UiHandlerRounds, TheSelectedChipSurvivesAReload)
{
    Press("BetValueSelect/1000");
    PauseAndResume();
    EXPECT_EQ(Table().currentChip, Shared::Chip::Chip1000);
    // The choice is stored as the chip's amount, not as its index, which is why a stored figure
    // can fail to be a chip.
    EXPECT_EQ(Stored("SelectedChip"), 1000);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Shown("chip_select/" + std::to_string(i)), i == 3) << i;

    // A stored figure that is no chip falls back to the first one.
    PlayerPrefs::SetInt("SelectedChip", 77);
    PauseAndResume();
    EXPECT_EQ(Table().currentChip, Shared::Chip::Chip10);
    EXPECT_TRUE(Shown("chip_select/0"));
    EXPECT_TRUE(log.Contains("SelectedChip is not a chip: 77"));
}

// ---- Panels and the back key ------------------------------------------------------------------

TEST_F(Zorel_UiHandlerTest, BackClosesTheTopmostPanelFirstAndAsksOnlyFromTheBareTable)
{
    StartRound();
    Press("OpenLeaderBoard");
    ASSERT_TRUE(Shown("LeaderBoardScreen"));
    // Nothing under the open panel takes a press: not the top bar's icons,
    // not the table.
    for (const char* below : {"BuyCoin", "RefreshCoins", "ExitLobby", "carrot", "BetValueSelect/100"})
        Press(below);
    EXPECT_FALSE(Shown("CoinSellerPanel"));
    EXPECT_FALSE(Shown("exitPopup"));
    EXPECT_EQ(Table().CarrotBets, 0);
    EXPECT_EQ(Table().currentChip, Shared::Chip::Chip10);

    // Queues the key and runs one frame, so each call is one separate press.
    auto back = [&] {
        runtime->QueueKey(Engine::Key::Back);
        Frames(1);
    };
    back();
    EXPECT_FALSE(Shown("LeaderBoardScreen"));
    EXPECT_FALSE(Shown("exitPopup"));
    back();
    EXPECT_TRUE(Shown("exitPopup"));
    // Back again answers the open question as "no", and a held-down key or
    // a second press never stacks a second popup.
    back();
    EXPECT_FALSE(Shown("exitPopup"));
    // The flag must fall together with the popup, since a table still marked as exiting could
    // refuse the presses that follow.
    EXPECT_FALSE(Zorel::UI::AndroidExit::instance->isExit);
    Press("ExitLobby");
    Press("ExitLobby");
    EXPECT_TRUE(Shown("exitPopup"));
    // A single back is enough after two presses on the exit button, which shows that they opened
    // one popup and not two.
    back();
    EXPECT_FALSE(Shown("exitPopup"));
    Press("carrot");
    EXPECT_EQ(Table().CarrotBets, 10);

    // The coin sellers' panel closes the same way, its rows with it.
    Press("BuyCoin");
    ASSERT_TRUE(Shown("CoinSellerPanel"));
    back();
    EXPECT_FALSE(Shown("CoinSellerPanel"));
    EXPECT_FALSE(Shown("exitPopup"));
}

} // namespace
