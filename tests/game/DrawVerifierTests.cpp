/*
 * Checks the provably fair draw in two layers. DrawRule turns a seed, a round and an attempt
 * number into a 32-bit value, reduces it modulo the total weight to a roll and finds the outcome
 * whose share of the weights holds that roll. DrawVerifier keeps the commitment announced by game
 * and round through Commit(), and Reveal() later judges the matching result against it and closes
 * the round. Each test makes its own verifier, so only the constants and the message builders are
 * shared.
 */
#include "game/DrawVerifier.h"

#include <string>
#include <vector>

#include <boost/json.hpp>
#include <gtest/gtest.h>

namespace Zorel::Gameplay {
namespace {

// The ten weights add up to 1000, so a roll runs from 0 to 999. Outcome 0 owns rolls 0 to 185,
// outcome 1 owns 186 to 371, and so on up to outcome 9 with 947 to 999.
const std::vector<int> kWeights = {186, 186, 186, 186, 84, 56, 34, 19, 10, 53};
// The example of README.md (the backend's own tests use the same numbers).
const std::string kSeed = "0ed14e487c868be36fdb203fffce673f0e1327b5ac970cd79c64fc6306c83659";
const std::string kCommitment = "fc46584c2b5268fc5300de27c89956e1762b7682a7c05a76e04493f2e292d1dc";

boost::json::array Array(const std::vector<int>& values)
{
    boost::json::array array;
    for (int v : values)
        array.emplace_back(v);
    return array;
}

// The weights are taken as a JSON value and not as a vector, so a case can pass a table of the
// wrong length or with text in it.
boost::json::value Start(int64_t round, const std::string& hash, boost::json::value weights = Array(kWeights))
{
    return boost::json::object{
        {"RoundCount", round}, {"gametimer", 30}, {"serverSeedHash", hash}, {"drawWeights", weights}};
}

// Without a seed the "serverSeed" key is left out altogether and not set to null.
boost::json::value Result(int64_t round, int winNo, std::optional<std::string> seed)
{
    boost::json::object result{{"RoundCount", round}, {"winNo", winNo}, {"userIds", boost::json::array()}};
    if (seed)
        result["serverSeed"] = *seed;
    return result;
}

TEST(DrawRule, TheDocumentedExampleWorksOutTheSameAsOnTheServer)
{
    EXPECT_EQ(DrawRule::Sha256Hex(kSeed), kCommitment);
    EXPECT_EQ(DrawRule::Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // Round 12 traced: 0xbd5c04b4 is 3176924340, which modulo 1000 gives roll 340, and that falls
    // in outcome 1's range of 186 to 371. Round 13 rolls 898, inside outcome 6's range of 884 to
    // 917.
    const struct {
        int64_t round;
        uint32_t value;
        int64_t roll;
        int outcome;
    } rows[] = {
        {12, 0xbd5c04b4, 340, 1}, {13, 0xdea7b94a, 898, 6}, {14, 0xf1885398, 352, 1},
        {15, 0x9e50c7cd, 157, 0}, {16, 0x8aa8ddd2, 642, 3}, {17, 0xe89022c5, 197, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.round);
        EXPECT_EQ(DrawRule::AttemptValue(kSeed, row.round, 0), row.value);
        const auto draw = DrawRule::Draw(kSeed, row.round, kWeights);
        ASSERT_TRUE(draw);
        // The values in the table all lie below the limit of 4294967000 for a total of 1000, so
        // the first attempt is accepted.
        EXPECT_EQ(draw->attempt, 0);
        EXPECT_EQ(draw->roll, row.roll);
        EXPECT_EQ(draw->outcome, row.outcome);
    }
}

// With a total of a million, one attempt in about 4,400 lands above the last
// whole multiple; such an attempt must be drawn again, not folded back by
// the modulo (which would favour the low rolls).
TEST(DrawRule, AnAttemptPastTheLastWholeMultipleIsDrawnAgain)
{
    const std::vector<int> weights = {100000, 100000, 100000, 100000, 100000, 100000, 100000, 100000, 100000, 100000};
    // The limit is the largest multiple of the total that fits in 2^32 = 4294967296. For a million
    // that is 4294 x 1000000, and the 967296 values from there up are refused.
    const uint64_t limit = DrawRule::RollLimit(1000000);
    EXPECT_EQ(limit, 4294000000u);
    EXPECT_EQ(DrawRule::RollLimit(1000), 4294967000u);
    EXPECT_EQ(DrawRule::RollLimit(3), 4294967295u);
    int64_t found = 0;
    // Looks for the first round whose opening attempt is refused. At about one in 4,400, some 45
    // are expected in this range, so the search normally ends early; found stays 0 if there is
    // none.
    for (int64_t round = 1; round < 200000 && found == 0; ++round) {
        if (DrawRule::AttemptValue(kSeed, round, 0) >= limit)
            found = round;
    }
    ASSERT_GT(found, 0);
    const auto draw = DrawRule::Draw(kSeed, found, weights);
    ASSERT_TRUE(draw);
    EXPECT_GE(draw->attempt, 1);
    // The value and the roll reported must belong to the attempt that was accepted, not to the
    // refused first one.
    EXPECT_EQ(draw->value, DrawRule::AttemptValue(kSeed, found, draw->attempt));
    EXPECT_EQ(draw->roll, static_cast<int64_t>(draw->value % 1000000));
}

TEST(DrawRule, OutcomesOverManySeedsFollowTheAnnouncedWeights)
{
    const struct {
        const char* what;
        std::vector<int> weights;
    } tables[] = {
        {"the reference table", kWeights},
        {"a lopsided table", {1, 0, 0, 0, 0, 0, 0, 0, 0, 3}},
    };
    constexpr int kDraws = 40000;
    for (const auto& table : tables) {
        SCOPED_TRACE(table.what);
        std::vector<double> counts(10, 0);
        for (int i = 1; i <= kDraws; ++i) {
            // Hashing a counter gives a different seed for each draw and the same seeds on every
            // run, so the test cannot pass one time and fail the next.
            const std::string seed = DrawRule::Sha256Hex("seed " + std::to_string(i));
            ++counts[static_cast<size_t>(DrawRule::Draw(seed, i, table.weights)->outcome)];
        }
        double total = 0;
        for (int w : table.weights)
            total += w;
        double chi = 0;
        for (size_t k = 0; k < counts.size(); ++k) {
            const double expected = kDraws * table.weights[k] / total;
            // An outcome of weight zero would divide by zero in the sum below, so it is held to a
            // count of exactly zero instead. For comparison, outcome 0 of the reference table
            // expects 40000 x 186 / 1000 = 7440.
            if (expected == 0) {
                EXPECT_EQ(counts[k], 0) << k;
                continue;
            }
            chi += (counts[k] - expected) * (counts[k] - expected) / expected;
        }
        // The chi-square a fair draw exceeds once in a thousand runs (9 degrees).
        EXPECT_LT(chi, 27.88);
    }
}

TEST(DrawRule, UnusableWeightTablesAreRefused)
{
    EXPECT_EQ(DrawRule::WeightsProblem(kWeights), "");
    // In order: no entries, too few, too many, a zero total, a negative entry and a total over a
    // million. The negative table still adds up to 1, so the sign alone must get it refused; a
    // total of exactly a million is accepted in the test above.
    for (const auto& weights : std::vector<std::vector<int>>{{},
                                                             {1, 2, 3},
                                                             {186, 186, 186, 186, 84, 56, 34, 19, 10, 53, 1},
                                                             {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                                             {-1, 2, 0, 0, 0, 0, 0, 0, 0, 0},
                                                             {1000000, 1, 0, 0, 0, 0, 0, 0, 0, 0}}) {
        EXPECT_NE(DrawRule::WeightsProblem(weights), "") << weights.size();
        EXPECT_FALSE(DrawRule::Draw(kSeed, 1, weights));
    }
}

TEST(DrawVerifier, EachRevealIsJudgedAgainstTheFirstCommitment)
{
    // Well formed with its 64 hex digits, so it leads to a mismatch and not to an unreadable
    // commitment.
    const std::string other = std::string(63, '0') + "1";
    // The cases start from one honest round and spoil one thing each. Round 12 draws outcome 1
    // from this seed, so announcing 6 is a wrong result even though the seed fits its commitment.
    const struct {
        const char* what;
        boost::json::value start;
        boost::json::value result;
        DrawVerdict verdict;
    } rows[] = {
        {"an honest round", Start(12, kCommitment), Result(12, 1, kSeed), DrawVerdict::Verified},
        {"the commitment in capitals", Start(12, "FC46584C2B5268FC5300DE27C89956E1762B7682A7C05A76E04493F2E292D1DC"),
         Result(12, 1, kSeed), DrawVerdict::Verified},
        {"another seed revealed", Start(12, kCommitment), Result(12, 1, kSeed.substr(0, 63) + "0"),
         DrawVerdict::SeedMismatch},
        {"a seed for another commitment", Start(12, other), Result(12, 1, kSeed), DrawVerdict::SeedMismatch},
        {"another outcome announced", Start(12, kCommitment), Result(12, 6, kSeed), DrawVerdict::ResultMismatch},
        {"a win number outside 0..9", Start(12, kCommitment), Result(12, 42, kSeed), DrawVerdict::ResultMismatch},
        {"no seed revealed", Start(12, kCommitment), Result(12, 1, std::nullopt), DrawVerdict::SeedMissing},
        {"a seed that is not text", Start(12, kCommitment),
         boost::json::object{{"RoundCount", 12}, {"winNo", 1}, {"serverSeed", 5}}, DrawVerdict::SeedMissing},
        {"a short commitment", Start(12, "fc46584c"), Result(12, 1, kSeed), DrawVerdict::Unreadable},
        {"nine weights", Start(12, kCommitment, Array({1, 1, 1, 1, 1, 1, 1, 1, 1})), Result(12, 1, kSeed),
         DrawVerdict::Unreadable},
        {"weights as text", Start(12, kCommitment, boost::json::array{"186", 186, 186, 186, 84, 56, 34, 19, 10, 53}),
         Result(12, 1, kSeed), DrawVerdict::Unreadable},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        DrawVerifier verifier;
        // Commit() accepts the malformed announcements too: a short hash or a bad weight table is
        // reported only at the reveal, as Unreadable.
        ASSERT_TRUE(verifier.Commit("4", 12, row.start));
        const auto check = verifier.Reveal("4", 12, row.result);
        ASSERT_TRUE(check);
        EXPECT_EQ(DrawVerifier::VerdictOf(*check), row.verdict) << check->reason;
        // A reason is given for every verdict, including Verified.
        EXPECT_FALSE(check->reason.empty());
        ASSERT_NE(verifier.CheckOf("4", 12), nullptr);
        // A round is revealed once; a second result finds nothing open.
        EXPECT_FALSE(verifier.Reveal("4", 12, row.result));
    }
}

TEST(DrawVerifier, OnlyRoundsSeenOpenWithACommitmentAreChecked)
{
    DrawVerifier verifier;
    // A real deployment: no commitment, so nothing is kept or shown.
    EXPECT_FALSE(verifier.Commit("4", 12, boost::json::object{{"RoundCount", 12}, {"gametimer", 30}}));
    // A null hash counts the same as a missing one.
    EXPECT_FALSE(verifier.Commit("4", 12, boost::json::object{{"serverSeedHash", nullptr}}));
    EXPECT_FALSE(verifier.Reveal("4", 12, Result(12, 1, kSeed)));

    ASSERT_TRUE(verifier.Commit("4", 12, Start(12, kCommitment)));
    // A commitment is found by game and round together. These two misses must leave it open, since
    // the reveal that follows still has to find it.
    EXPECT_FALSE(verifier.Reveal("5", 12, Result(12, 1, kSeed))) << "another game's round";
    EXPECT_FALSE(verifier.Reveal("4", 13, Result(13, 1, kSeed))) << "another round";
    EXPECT_TRUE(verifier.Reveal("4", 12, Result(12, 1, kSeed)));
    EXPECT_TRUE(verifier.Open().empty());
}

TEST(DrawVerifier, ACommitmentChangedAfterBettingOpenedDoesNotCount)
{
    DrawVerifier verifier;
    std::string note;
    ASSERT_TRUE(verifier.Commit("4", 12, Start(12, std::string(64, 'a')), &note));
    EXPECT_EQ(note, "");
    // The join snapshot of a player who reconnects repeats it: no note.
    ASSERT_TRUE(verifier.Commit("4", 12, Start(12, std::string(64, 'a')), &note));
    EXPECT_EQ(note, "");
    // Then the server swaps in the commitment of the seed it reveals.
    ASSERT_TRUE(verifier.Commit("4", 12, Start(12, kCommitment), &note));
    EXPECT_NE(note, "");
    const auto check = verifier.Reveal("4", 12, Result(12, 1, kSeed));
    ASSERT_TRUE(check);
    // The seed does hash to the second commitment, so this verdict shows that the reveal was held
    // against the first.
    EXPECT_EQ(DrawVerifier::VerdictOf(*check), DrawVerdict::SeedMismatch);
}

TEST(DrawVerifier, ChecksSurviveSavingAndStayWithinTheirBounds)
{
    DrawVerifier verifier;
    // Five rounds more than the checks kept, so rounds 1 to 5 must be dropped and the oldest check
    // left is round 6.
    for (int64_t round = 1; round <= static_cast<int64_t>(DrawVerifier::kKeptChecks) + 5; ++round) {
        verifier.Commit("4", round, Start(round, kCommitment));
        // The announced number is worked out by the draw itself, so each of these rounds should
        // verify.
        verifier.Reveal("4", round, Result(round, DrawRule::Draw(kSeed, round, kWeights)->outcome, kSeed));
    }
    // These rounds are left open, three more than are kept, to reach the other bound.
    for (int64_t round = 100; round < 100 + static_cast<int64_t>(DrawVerifier::kKeptCommitments) + 3; ++round)
        verifier.Commit("4", round, Start(round, kCommitment));
    EXPECT_EQ(verifier.Checks().size(), DrawVerifier::kKeptChecks);
    EXPECT_EQ(verifier.Open().size(), DrawVerifier::kKeptCommitments);
    EXPECT_EQ(verifier.Checks().front().round, 6);
    EXPECT_TRUE(DrawVerifier::IsVerified(verifier.Checks().back()));

    DrawVerifier loaded;
    loaded.Load(verifier.Save());
    // Comparing the saved text covers the finished checks and the open commitments in one go.
    EXPECT_EQ(loaded.Save(), verifier.Save());
    // The open commitment of the newest round still gets its check after a restart.
    const int64_t open = verifier.Open().back().round;
    EXPECT_TRUE(loaded.Reveal("4", open, Result(open, DrawRule::Draw(kSeed, open, kWeights)->outcome, kSeed)));

    DrawVerifier damaged;
    // Cut off in the middle and with a number where a list belongs; loading it must leave an empty
    // verifier.
    damaged.Load("{\"checks\":7");
    EXPECT_TRUE(damaged.Checks().empty());
}

} // namespace
} // namespace Zorel::Gameplay
