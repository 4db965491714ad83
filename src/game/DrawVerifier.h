#pragma once
// The client's own check of each round's draw, independent of the server's
// code: the server commits to a secret seed before betting opens (the
// SHA-256 of the seed, with the weight table of the ten outcomes) and
// reveals the seed with the result. A round is verified when the revealed
// seed hashes to the commitment and, through the documented rule below,
// yields the announced win number.
//
// The rule (README.md, "Verifiable draws"): for attempt k = 0, 1, 2, ...
// take the first four bytes of SHA-256("<seed>:<round>:<k>") as a
// big-endian 32-bit number v; the first v below the largest multiple of the
// total weight that fits in 32 bits gives the roll v mod total; the roll
// falls on the first outcome whose running sum of weights exceeds it.
//
// Only rounds seen open with a commitment are checked: a server that sends
// none (a real deployment) leaves nothing to show. The first commitment
// seen for a round is the one that counts, so a server that changes it
// after betting opened fails the check.
//
// Sections: records · the rule · the verifier. Pure model; main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/describe/class.hpp>
#include <boost/json/value.hpp>

namespace Zorel::Gameplay {

// ---- Records (also the stored form, preference "DrawChecks") ---------------------

// What a round start or join snapshot committed to.
struct DrawCommitment {
    std::string gameId;
    int64_t round = 0;
    std::string serverSeedHash;
    std::vector<int> drawWeights;
    // Why the commitment cannot be used; empty when it can.
    std::string problem;
};
BOOST_DESCRIBE_STRUCT(DrawCommitment, (), (gameId, round, serverSeedHash, drawWeights, problem))

enum class DrawVerdict {
    Verified,
    // The revealed seed does not hash to the commitment.
    SeedMismatch,
    // The seed hashes right but yields another outcome than announced.
    ResultMismatch,
    // The result carried no seed although the round was committed.
    SeedMissing,
    // The commitment could not be read (bad hash or weights).
    Unreadable,
};

// The check of one round, kept for the panel.
struct DrawCheck {
    std::string gameId;
    int64_t round = 0;
    std::string serverSeedHash;
    std::vector<int> drawWeights;
    std::string serverSeed;
    // The win number the server announced, and what the seed gives (-1: none).
    int winNo = -1;
    int drawn = -1;
    // The accepted attempt's value (as 8 hex digits), its number and the roll.
    std::string attemptHex;
    int attempt = -1;
    int64_t roll = -1;
    // DrawVerdict as text: "verified", "seed", "result", "missing", "unreadable".
    std::string verdict;
    // A sentence for the log and the panel.
    std::string reason;
};
BOOST_DESCRIBE_STRUCT(DrawCheck, (),
                      (gameId, round, serverSeedHash, drawWeights, serverSeed, winNo, drawn, attemptHex, attempt, roll,
                       verdict, reason))

struct DrawVerifierState {
    std::vector<DrawCommitment> open;
    std::vector<DrawCheck> checks;
};
BOOST_DESCRIBE_STRUCT(DrawVerifierState, (), (open, checks))

// ---- The rule ----------------------------------------------------------------------

// One accepted draw: the attempt used, its value, the roll and the outcome.
struct DrawOutcome {
    int attempt = 0;
    uint32_t value = 0;
    int64_t roll = 0;
    int outcome = 0;
};

class DrawRule {
public:
    // The largest total accepted: it keeps a rejection's chance below
    // 2.5e-4, so kMaxAttempts is never reached in practice.
    static constexpr int64_t kMaxTotalWeight = 1000000;
    // It keeps the loop bounded. The last attempt
    // is then used as it is, as the server does.
    static constexpr int kMaxAttempts = 64;
    static constexpr size_t kOutcomeCount = 10;

    // 64 lower-case hex digits of the SHA-256 of the bytes of `text`.
    static std::string Sha256Hex(std::string_view text);
    // The 32-bit value of attempt `attempt` for `seed` in `round`.
    static uint32_t AttemptValue(std::string_view seed, int64_t round, int attempt);
    // Attempt values at or above this are drawn again: the largest multiple
    // of `totalWeight` that fits in 32 bits (0 for a total of 0).
    static uint64_t RollLimit(uint64_t totalWeight);
    // Why `weights` cannot serve as the table (ten weights, none negative,
    // a total of 1..kMaxTotalWeight); empty when they can.
    static std::string WeightsProblem(const std::vector<int>& weights);
    // The draw `seed` gives `round` on `weights`; none for unusable weights.
    static std::optional<DrawOutcome> Draw(std::string_view seed, int64_t round, const std::vector<int>& weights);
};

// ---- The verifier ----------------------------------------------------------------------

class DrawVerifier {
public:
    // Checks kept for the panel, and commitments waiting for their result.
    static constexpr size_t kKeptChecks = 50;
    static constexpr size_t kKeptCommitments = 6;

    // Reads the "serverSeedHash" and "drawWeights" keys of a round start or
    // join snapshot of `round`. False when the payload carries no
    // commitment (nothing is kept); a commitment that cannot be read is kept
    // with its problem, so the round fails its check. A later, different
    // commitment for a round already committed is ignored, with `note` set.
    bool Commit(const std::string& gameId, int64_t round, const boost::json::value& payload,
                std::string* note = nullptr);
    // Checks the result of `round` (its "winNo" and "serverSeed"). None when
    // the round was not seen open with a commitment: nothing to show.
    std::optional<DrawCheck> Reveal(const std::string& gameId, int64_t round, const boost::json::value& result);

    // The check of `round`, or null. Valid until the next Reveal or Load.
    const DrawCheck* CheckOf(const std::string& gameId, int64_t round) const;
    // Kept checks, oldest first.
    const std::vector<DrawCheck>& Checks() const { return state.checks; }
    const std::vector<DrawCommitment>& Open() const { return state.open; }

    // The stored form; Load of unreadable text starts empty.
    std::string Save() const;
    void Load(std::string_view text);

    static DrawVerdict VerdictOf(const DrawCheck& check);
    static bool IsVerified(const DrawCheck& check) { return VerdictOf(check) == DrawVerdict::Verified; }

private:
    DrawVerifierState state;
};

} // namespace Zorel::Gameplay
