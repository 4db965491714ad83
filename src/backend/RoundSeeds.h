#pragma once
// The secret seed of each round and the commitment to it. The seed decides
// the round's draw (DrawTable::DrawOf); its SHA-256, the commitment, goes
// out with the round start, before any bet, and the seed itself with the
// result, so a player can check that the draw was fixed before betting
// opened and follows the documented rule.
//
// Seeds are 64 lower-case hex digits (32 bytes) and the commitment is the
// SHA-256 of those 64 characters, also in lower-case hex: what
// `printf %s SEED | sha256sum` prints. Pure apart from the random source;
// any thread.

#include <cstdint>
#include <optional>
#include <string>

namespace Backend {

struct RoundSeed {
    int64_t round = 0;
    std::string seed;
    std::string commitment;
};

// What a hostile server would do; only for tests of the client's check.
enum class DrawTamper {
    None,
    // The result reveals a seed that does not hash to the commitment.
    Seed,
    // The result reveals the committed seed but announces another outcome.
    Result,
};

class RoundSeeds {
public:
    // With `master` the seeds are derived from it, the game id and the
    // round (reproducible runs, predictable to whoever knows `master`);
    // without it each seed is 32 fresh random bytes.
    RoundSeeds(std::optional<uint64_t> master, std::string gameId);

    // A seed for `round` with its commitment. Derived seeds are the same on
    // every call; random ones are new each time.
    RoundSeed For(int64_t round) const;

private:
    std::optional<uint64_t> master;
    std::string gameId;
};

} // namespace Backend
