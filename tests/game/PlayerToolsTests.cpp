// The player tools on the real game screen, fed by a scripted server: the
// draw check's badge, strip marks and panel, the statistics panel and the
// my-rounds list, and what they keep across a reload of the screen.

#include <string>

#include "GameScreenTestKit.h"
#include "engine/core/ui/Image.h"
#include "game/DrawVerifier.h"
#include "game/Zorel_MyRoundsPanel.h"
#include "game/Zorel_RoundRecorder.h"

namespace {

using GameScreenTest::Screen;
using Zorel::Gameplay::DrawRule;

// The figures in the draw-check text below follow from this seed and round 12, so another seed
// needs those lines worked out again. It must not end in 0, because the wrong seed is made by
// putting a 0 in place of its last digit.
const std::string kSeed = "0ed14e487c868be36fdb203fffce673f0e1327b5ac970cd79c64fc6306c83659";

// The weights add up to 1000, which is why a roll is taken mod 1000. Outcome 0 owns rolls 0 to
// 185, outcome 1 rolls 186 to 371, and so on. Result() repeats the same list for its honest draw,
// so the two must be changed together.
boost::json::array Weights() { return boost::json::array{186, 186, 186, 186, 84, 56, 34, 19, 10, 53}; }

// Plays the server's part with three messages: the snapshot on joining, the start of a round and
// its result. An empty seed leaves the commitment or the reveal out of the message altogether
// instead of sending it empty, which is how a server without the draw check looks to the client.
class PlayerTools : public Screen {
protected:
    // The join snapshot of `round` with `secondsLeft` of betting, committed
    // to `seed` unless it is empty.
    void Join(int64_t round, int secondsLeft, const std::string& seed, boost::json::array history = {})
    {
        boost::json::object snapshot{{"RoundCount", round},     {"gametimer", secondsLeft},
                                     {"previousWins", history}, {"botsBetsDetails", boost::json::array()},
                                     {"balance", "1000"},       {"userDailyWin", 0},
                                     {"currentWin", 0}};
        // The hash and the weights go out together before the result, so the client can later hold
        // the revealed seed against the hash and repeat the draw with the same weights.
        if (!seed.empty()) {
            snapshot["serverSeedHash"] = DrawRule::Sha256Hex(seed);
            snapshot["drawWeights"] = Weights();
        }
        Deliver("OnCurrentTimer", snapshot);
    }
    void RoundStart(int64_t round, const std::string& seed)
    {
        boost::json::object start{{"RoundCount", round}, {"gametimer", 30}};
        if (!seed.empty()) {
            start["serverSeedHash"] = DrawRule::Sha256Hex(seed);
            start["drawWeights"] = Weights();
        }
        Deliver("OnTimerStart", start);
    }
    // The result of `round`: `winNo` (the honest draw of `seed` when -1),
    // revealing `revealed`, with the player's entry when `bat` > 0.
    void Result(int64_t round, const std::string& revealed, int winNo, boost::json::array history, int bat = 0,
                double win = 0, const std::string& balance = "")
    {
        // The draw depends on the round as well as the seed. Its result is dereferenced directly,
        // so -1 must come with a seed that can be drawn from.
        if (winNo < 0)
            winNo = DrawRule::Draw(revealed, round, {186, 186, 186, 186, 84, 56, 34, 19, 10, 53})->outcome;
        boost::json::array players;
        // Without a stake the list of players stays empty, which is how the result tells the
        // client that this player had no bet in the round.
        if (bat > 0) {
            players.push_back(boost::json::object{{"userId", "me"},
                                                  {"bat", bat},
                                                  {"win", win},
                                                  {"balance", balance},
                                                  {"user", boost::json::object{{"name", "Me"}}}});
        }
        boost::json::object result{
            {"RoundCount", round},           {"playerId", ""}, {"userIds", players}, {"winNo", winNo},
            {"previousWin_single", history}, {"winPoint", 5}};
        if (!revealed.empty())
            result["serverSeed"] = revealed;
        Deliver("OnWinNo", result);
    }
    std::string SpriteOf(const std::string& name) const
    {
        // A missing object or image gives a text that matches no sprite name, so the comparison
        // fails with a readable value instead of a null dereference.
        Engine::GameObject* object = Object(name);
        auto* image = object != nullptr ? object->GetComponent<Engine::UI::Image>() : nullptr;
        return image != nullptr ? image->sprite : std::string("<no image>");
    }
    Zorel::Gameplay::Zorel_RoundRecorder& Recorder() const
    {
        return Zorel::Gameplay::Zorel_RoundRecorder::Instance.Require();
    }
};

TEST_F(PlayerTools, AnHonestRoundIsMarkedVerifiedOnThePanelTheStripAndTheDrawCheck)
{
    Open();
    Join(12, 20, kSeed);
    Advance(1.5);
    // The history runs oldest first and ends with this round: 4 belongs to round 11, and 1 is what
    // the seed draws for round 12.
    Result(12, kSeed, -1, {4, 1});
    EXPECT_TRUE(log.Contains("Draw check: round 12 verified"));
    EXPECT_TRUE(Shown("drawCheckBadge"));
    EXPECT_EQ(TextOf("drawCheckBadgeText"), "\u2713 Fair draw verified");

    // The strip is redrawn from the result after 5 s; its newest slot is
    // round 12, the one before is round 11, which this client never saw open.
    Advance(5.2);
    ASSERT_TRUE(Shown("previousWins/0"));
    EXPECT_TRUE(Shown("drawMarks/0"));
    EXPECT_EQ(SpriteOf("drawMarks/0"), "mark_verified");
    EXPECT_FALSE(Shown("drawMarks/1"));

    Press("OpenDrawCheck");
    ASSERT_TRUE(Shown("DrawCheckPanel"));
    EXPECT_EQ(TextOf("drawCheckSummary"), "1 round checked: every draw verified");
    EXPECT_EQ(TextOf("drawCheckRound"), "Round 12");
    EXPECT_EQ(TextOf("drawCheckVerdict"), "\u2713 Verified");
    EXPECT_NE(TextOf("drawCheckSeed").find(kSeed.substr(0, 32)), std::string::npos);
    // The panel shows the %s signs literally, as part of commands the player can run. The limit in
    // step 3 is the largest multiple of 1000 that fits in 32 bits; values from there up to
    // 4294967295 would make the low rolls slightly more likely. Here 3176924340 is below it and
    // leaves 340, which lies in the second range.
    EXPECT_EQ(TextOf("drawCheckDraw"), "Check it yourself (SEED is the seed above):\n"
                                       "1. printf %s SEED | sha256sum  = the commitment\n"
                                       "2. printf %s SEED:12:0 | sha256sum  starts bd5c04b4\n"
                                       "3. 0xbd5c04b4 = 3176924340, below 4294967000\n"
                                       "4. 3176924340 mod 1000 = roll 340\n"
                                       "5. rolls 186-371 are Papaya: the draw is Papaya");
    // One round was checked, so the list has one button and the next slot stays hidden.
    EXPECT_TRUE(Shown("ShowCheck/0"));
    EXPECT_FALSE(Shown("ShowCheck/1"));
    Press("CloseDrawCheck");
    EXPECT_FALSE(Shown("DrawCheckPanel"));
}

TEST_F(PlayerTools, AWrongSeedOrResultIsShownPlainlyAndARoundWithoutCommitmentShowsNothing)
{
    Open();
    // One changed digit is enough for the hash to differ from the commitment. The announced
    // outcome 1 is what the right seed draws for round 12, so it is the seed alone that fails the
    // check.
    const std::string wrongSeed = kSeed.substr(0, 63) + "0";
    Join(12, 20, kSeed);
    Result(12, wrongSeed, 1, {1});
    EXPECT_TRUE(log.Contains("Draw check: round 12 NOT VERIFIED: The revealed seed of round 12 does not match"));
    EXPECT_EQ(TextOf("drawCheckBadgeText"), "\u2717 Draw NOT verified");

    // The right seed, but an outcome it does not draw (it draws pizza).
    RoundStart(13, kSeed);
    // The same seed draws differently here because the round number is part of the hashed text:
    // Papaya for round 12, Pizza for round 13.
    Result(13, kSeed, 1, {1, 1});
    EXPECT_TRUE(log.Contains("Draw check: round 13 NOT VERIFIED: The seed of round 13 draws Pizza, but the server "
                             "announced Papaya."));
    Advance(5.2);
    EXPECT_EQ(SpriteOf("drawMarks/0"), "mark_failed");
    EXPECT_EQ(SpriteOf("drawMarks/1"), "mark_failed");

    // A server that commits to nothing: no badge, no mark, nothing logged.
    log.Clear();
    // The log has to be empty at this point, since rounds 12 and 13 have already written lines
    // that start with "Draw check".
    RoundStart(14, "");
    Result(14, "", 2, {1, 1, 2});
    EXPECT_FALSE(Shown("drawCheckBadge"));
    EXPECT_FALSE(log.Contains("Draw check"));
    Advance(5.2);
    // The strip has moved on by one: slot 0 is now round 14, which has no mark, and the failed
    // round 13 sits in slot 1.
    EXPECT_FALSE(Shown("drawMarks/0"));
    EXPECT_TRUE(Shown("drawMarks/1"));

    Press("OpenDrawCheck");
    // Round 14 is left out of the count as well, so the list holds round 13 at 0 and round 12 at
    // 1.
    EXPECT_EQ(TextOf("drawCheckSummary"), "2 of 2 rounds NOT verified");
    Press("ShowCheck/1");
    EXPECT_EQ(TextOf("drawCheckRound"), "Round 12");
    EXPECT_EQ(SpriteOf("ShowCheck/1"), "tab_on");
}

TEST_F(PlayerTools, StatisticsCountWhatTheServerSentAndSurviveAReload)
{
    Open();
    // The snapshot of round 20 carries the results of rounds 16 to 19.
    Join(20, 20, "", {0, 0, 6, 2});
    // This list repeats rounds 16 to 19 and adds round 20, yet five rounds are counted and not
    // nine, because known rounds are not taken twice. The results 0, 0, 6, 2, 2 give 2 of 5 (40%)
    // for outcomes 0 and 2, and 1 of 5 (20%) for 6. Outcome 6 came in round 18, two rounds before
    // the newest, and it also ends the veg side's streak at two.
    Result(20, "", 2, {0, 0, 6, 2, 2});
    Press("OpenStatistics");
    ASSERT_TRUE(Shown("StatisticsPanel"));
    EXPECT_EQ(TextOf("statisticsBasis"), "Last 50 rounds: 5 seen so far");
    EXPECT_EQ(TextOf("statCounts/0"), "2  (40%)");
    EXPECT_EQ(TextOf("statCounts/2"), "2  (40%)");
    EXPECT_EQ(TextOf("statCounts/6"), "1  (20%)");
    EXPECT_EQ(TextOf("statSince/2"), "last round");
    EXPECT_EQ(TextOf("statSince/6"), "2 rounds ago");
    EXPECT_EQ(TextOf("statSince/7"), "not seen");
    EXPECT_EQ(TextOf("statisticsStreaks"), "Current streaks: Cabbage \u00d72, veg side \u00d72");
    for (int round = 21; round <= 32; ++round)
        Result(round, "", 7, {7});
    // The ten newest rounds are 23 to 32, which all drew 7, so the older results fall out of this
    // window.
    Press("ShowWindow/10");
    EXPECT_EQ(TextOf("statisticsBasis"), "Last 10 rounds");
    EXPECT_EQ(TextOf("statCounts/7"), "10  (100%)");
    EXPECT_EQ(SpriteOf("ShowWindow/10"), "tab_on");
    EXPECT_EQ(SpriteOf("ShowWindow/50"), "tab_off");

    // A reload (every reconnect makes one) starts from what was kept.
    Engine::SceneManager::LoadScene(1);
    // The five rounds from the first part and the twelve from the loop make the 17 that the
    // rebuilt screen must find again.
    Frames(3);
    EXPECT_EQ(Recorder().Statistics().Rounds().size(), 17u);
}

TEST_F(PlayerTools, MyRoundsListsTheAcceptedLayoutWithTheServersFiguresNewestFirst)
{
    Open();
    Press("OpenMyRounds");
    EXPECT_TRUE(Shown("myRoundsEmpty"));
    Press("CloseMyRounds");

    RoundStart(7, "");
    // The chosen chip stays selected between taps, so this books 100 on carrot and 200 on pizza,
    // the 300 that the result reports as the stake.
    Press("BetValueSelect/100");
    Press("carrot");
    Press("pizza");
    Press("pizza");
    // The layout counts as accepted once this answer arrives, so it has to come before the result.
    // The 700 left here plus the win of 5000 is the 5700 shown in the row.
    Deliver("OnBetsPlaced", boost::json::object{{"status", 200},
                                                {"message", "ok"},
                                                {"data", boost::json::object{{"status", 200},
                                                                             {"message", "ok"},
                                                                             {"result", {{"currentBalance", 700}}}}}});
    Result(7, "", 6, {6}, 300, 5000, "5700");
    // A round without a bet of this player is not one of theirs.
    RoundStart(8, "");
    Result(8, "", 1, {6, 1});

    Press("OpenMyRounds");
    ASSERT_TRUE(Shown("MyRoundsPanel"));
    EXPECT_FALSE(Shown("myRoundsEmpty"));
    EXPECT_EQ(TextOf("myRoundsCount"), "1 round on this device, newest first (up to 50 kept)");
    EXPECT_EQ(TextOf("myRoundsList/0/roundText"), "#7");
    EXPECT_EQ(TextOf("myRoundsList/0/resultText"), "Pizza");
    EXPECT_EQ(TextOf("myRoundsList/0/winText"), "won 5000");
    EXPECT_EQ(TextOf("myRoundsList/0/balanceText"), "5700");
    // Spots with a bet are packed from the left, whatever their place on the table: pizza takes
    // the second image, its two taps are summed to 200, and the third image stays hidden.
    EXPECT_EQ(SpriteOf("myRoundsList/0/betImages/0"), "carrot");
    EXPECT_EQ(TextOf("myRoundsList/0/betTexts/0"), "100");
    EXPECT_EQ(SpriteOf("myRoundsList/0/betImages/1"), "pizza");
    EXPECT_EQ(TextOf("myRoundsList/0/betTexts/1"), "200");
    EXPECT_FALSE(Shown("myRoundsList/0/betImages/2"));
    EXPECT_EQ(Zorel::Gameplay::Zorel_MyRoundsPanel::Instance.Require().Rows().size(), 1u);
}

} // namespace
