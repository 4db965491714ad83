/*
 * Checks that seeds repeat for equal constructor arguments and round, differ by round and game,
 * and are fresh on each call when no number is given.
 */
#include "backend/RoundSeeds.h"

#include <gtest/gtest.h>

#include "backend/Sha256.h"

namespace Backend {
namespace {

TEST(RoundSeeds, DerivedSeedsRepeatAndRandomOnesDoNot)
{
    const RoundSeeds derived(7, "4"), again(7, "4"), otherGame(7, "5"), random(std::nullopt, "4");
    EXPECT_EQ(derived.For(3).seed, again.For(3).seed);
    EXPECT_NE(derived.For(3).seed, derived.For(4).seed);
    EXPECT_NE(derived.For(3).seed, otherGame.For(3).seed);
    EXPECT_NE(random.For(3).seed, random.For(3).seed);
    for (const RoundSeed& seed : {derived.For(3), random.For(3)}) {
        EXPECT_EQ(seed.round, 3);
        EXPECT_EQ(seed.seed.size(), 64u);
        EXPECT_EQ(seed.seed.find_first_not_of("0123456789abcdef"), std::string::npos);
        // The commitment hashes the 64 hex characters as text, not the 32 bytes they spell.
        EXPECT_EQ(seed.commitment, Sha256::Hex(seed.seed));
    }
}

} // namespace
} // namespace Backend
