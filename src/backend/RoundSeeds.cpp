#include "backend/RoundSeeds.h"

#include "backend/Random.h"
#include "backend/Sha256.h"

namespace Backend {

RoundSeeds::RoundSeeds(std::optional<uint64_t> master_, std::string gameId_)
    : master(master_), gameId(std::move(gameId_))
{}

RoundSeed RoundSeeds::For(int64_t round) const
{
    RoundSeed seed;
    seed.round = round;
    // The label keeps derived seeds apart from any other use of the master.
    seed.seed =
        master ? Sha256::Hex("zorel-round-seed:" + std::to_string(*master) + ":" + gameId + ":" + std::to_string(round))
               : Random::Hex(32);
    seed.commitment = Sha256::Hex(seed.seed);
    return seed;
}

} // namespace Backend
