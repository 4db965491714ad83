/*
 * Recomputes a round's draw from a revealed seed and compares it with what the server committed to
 * and announced. Commit stores the seed hash and weights of a round, and Reveal later consumes
 * that entry, checks the seed against the hash, repeats the draw through DrawRule and records a
 * DrawCheck. A round must be committed before it is revealed, otherwise Reveal returns nothing.
 * Open commitments and finished checks share one state object, which Save writes and Load
 * replaces, with both lists kept within fixed lengths.
 */
#include "game/DrawVerifier.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include <openssl/evp.h>

#include "engine/json/Json.h"
#include "game/ItemNames.h"

namespace Zorel::Gameplay {

namespace {

// A seed longer than this is not a seed the panel could show; refused.
constexpr size_t kLongestSeed = 256;

// Accepts both letter cases. Commit lowers the text afterwards, because Sha256Hex produces
// lower-case digits and the two are compared as strings.
bool IsHex64(std::string_view text)
{
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               const auto u = static_cast<unsigned char>(c);
               return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
           });
}

std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 'A' && u <= 'Z')
            c = static_cast<char>(u - 'A' + 'a');
    }
    return out;
}

bool IsPrintable(std::string_view text)
{
    // The range leaves out the space, control characters and every non-ASCII byte. An empty text
    // passes, so Reveal tests for an empty seed separately.
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x21 && u <= 0x7e;
    });
}

std::string Hex8(uint32_t value)
{
    // Eight digits plus the terminator that snprintf writes. The value 255 gives "000000ff".
    std::array<char, 9> text{};
    std::snprintf(text.data(), text.size(), "%08x", value);
    return std::string(text.data(), 8);
}

// The weights of a payload, strictly: ten whole numbers, each in range.
std::optional<std::vector<int>> ReadWeights(const boost::json::value* value)
{
    // A missing key arrives as null and is refused like a value that is not an array. The number
    // of entries and their sum are left to WeightsProblem.
    const auto* array = value ? value->if_array() : nullptr;
    if (array == nullptr)
        return std::nullopt;
    std::vector<int> weights;
    for (const auto& entry : *array) {
        // A whole number past int64 is past the largest total anyway.
        if (!entry.is_int64())
            return std::nullopt;
        const int64_t weight = entry.get_int64();
        if (weight < 0 || weight > DrawRule::kMaxTotalWeight)
            return std::nullopt;
        weights.push_back(static_cast<int>(weight));
    }
    return weights;
}

std::string RoundText(int64_t round) { return "round " + std::to_string(round); }

// These words are what a DrawCheck stores, and VerdictOf maps them back. Changing one would make
// checks saved with the old word read as Unreadable.
const char* VerdictText(DrawVerdict verdict)
{
    switch (verdict) {
    case DrawVerdict::Verified: return "verified";
    case DrawVerdict::SeedMismatch: return "seed";
    case DrawVerdict::ResultMismatch: return "result";
    case DrawVerdict::SeedMissing: return "missing";
    case DrawVerdict::Unreadable: return "unreadable";
    }
    return "unreadable";
}

} // namespace

// ---- The rule -------------------------------------------------------------------------

std::string DrawRule::Sha256Hex(std::string_view text)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // A failed digest yields an empty string, which cannot equal a commitment of 64 digits.
    if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0x0f];
    }
    return out;
}

uint32_t DrawRule::AttemptValue(std::string_view seed, int64_t round, int attempt)
{
    // The attempt number is part of the hashed text, so each retry gets a new value from the same
    // seed. Seed "abc", round 7 and attempt 0 hash "abc:7:0".
    const std::string message = std::string(seed) + ":" + std::to_string(round) + ":" + std::to_string(attempt);
    const std::string hex = Sha256Hex(message);
    uint32_t value = 0;
    // The first eight hex digits form the 32-bit value, most significant first: "0000010a" gives
    // 266. The letter branch relies on Sha256Hex writing lower case.
    for (size_t i = 0; i < 8 && i < hex.size(); ++i) {
        const char c = hex[i];
        value = value << 4 | static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    return value;
}

uint64_t DrawRule::RollLimit(uint64_t totalWeight)
{
    if (totalWeight == 0)
        return 0;
    // The largest multiple of the total that does not exceed 2^32; values at or above it are drawn
    // again so that each remainder is equally likely. A total of 1000 gives 4294967000, which
    // excludes the top 296 values. The result needs 64 bits, since a total that is a power of two
    // gives 2^32 itself.
    return (uint64_t{1} << 32) / totalWeight * totalWeight;
}

std::string DrawRule::WeightsProblem(const std::vector<int>& weights)
{
    if (weights.size() != kOutcomeCount)
        return "the weight table has " + std::to_string(weights.size()) + " entries instead of ten";
    // Summed in 64 bits so that large int weights cannot overflow before the range test.
    int64_t total = 0;
    for (int weight : weights) {
        if (weight < 0)
            return "the weight table has a negative weight";
        total += weight;
    }
    if (total <= 0 || total > kMaxTotalWeight)
        return "the weights add up to " + std::to_string(total) + ", outside 1.." + std::to_string(kMaxTotalWeight);
    return {};
}

std::optional<DrawOutcome> DrawRule::Draw(std::string_view seed, int64_t round, const std::vector<int>& weights)
{
    if (!WeightsProblem(weights).empty())
        return std::nullopt;
    uint64_t total = 0;
    for (int weight : weights)
        total += static_cast<uint64_t>(weight);
    const uint64_t limit = RollLimit(total);
    DrawOutcome outcome;
    // Stops at the first value below the limit. If no attempt gets there, the last value is used
    // as it is.
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        outcome.attempt = attempt;
        outcome.value = AttemptValue(seed, round, attempt);
        if (outcome.value < limit)
            break;
    }
    outcome.roll = static_cast<int64_t>(outcome.value % total);
    // Walks the running sum until it passes the roll. With weights starting 5, 3, 2, a roll of 6
    // is not below 5 but is below 8, so the outcome is 1. An item of weight 0 leaves the sum
    // unchanged and cannot be drawn.
    int64_t upper = 0;
    for (size_t k = 0; k < weights.size(); ++k) {
        upper += weights[k];
        if (outcome.roll < upper) {
            outcome.outcome = static_cast<int>(k);
            return outcome;
        }
    }
    // The roll is below the total and the last sum equals the total, so the loop has already
    // returned; this only completes the function.
    outcome.outcome = static_cast<int>(kOutcomeCount - 1);
    return outcome;
}

// ---- The verifier -------------------------------------------------------------------------

bool DrawVerifier::Commit(const std::string& gameId, int64_t round, const boost::json::value& payload,
                          std::string* note)
{
    const auto* object = payload.if_object();
    const auto* hash = object ? object->if_contains("serverSeedHash") : nullptr;
    // False means that the payload carries no commitment at all. A malformed one is kept with its
    // problem, so that Reveal can report the round as Unreadable.
    if (hash == nullptr || hash->is_null())
        return false;
    DrawCommitment commitment{gameId, round, {}, {}, {}};
    if (const auto* text = hash->if_string(); text != nullptr && IsHex64(*text))
        commitment.serverSeedHash = Lower(*text);
    else
        commitment.problem = "the commitment is not 64 hex digits";
    if (auto weights = ReadWeights(object->if_contains("drawWeights")))
        commitment.drawWeights = std::move(*weights);
    else if (commitment.problem.empty())
        commitment.problem = "the weight table is not a list of whole numbers";
    // Runs only when both fields could be read, so the first problem found is the one that is
    // kept.
    if (commitment.problem.empty())
        commitment.problem = DrawRule::WeightsProblem(commitment.drawWeights);

    for (const DrawCommitment& seen : state.open) {
        if (seen.gameId != gameId || seen.round != round)
            continue;
        const bool same = seen.serverSeedHash == commitment.serverSeedHash &&
                          seen.drawWeights == commitment.drawWeights && seen.problem == commitment.problem;
        // An exact repeat passes silently; a differing one only fills the note and does not
        // replace the stored commitment.
        if (!same && note != nullptr)
            *note = "the server sent another commitment for " + RoundText(round) + "; the first one counts";
        return true;
    }
    // A round already checked is not opened again.
    if (CheckOf(gameId, round) != nullptr)
        return true;
    state.open.push_back(std::move(commitment));
    // The oldest commitment is dropped, and a later Reveal of its round then returns nothing.
    if (state.open.size() > kKeptCommitments)
        state.open.erase(state.open.begin());
    return true;
}

std::optional<DrawCheck> DrawVerifier::Reveal(const std::string& gameId, int64_t round,
                                              const boost::json::value& result)
{
    auto it = std::find_if(state.open.begin(), state.open.end(),
                           [&](const DrawCommitment& c) { return c.gameId == gameId && c.round == round; });
    if (it == state.open.end())
        return std::nullopt;
    // Copied because the erase below destroys the entry. Removing it also means that a second
    // Reveal of the same round finds nothing.
    const DrawCommitment commitment = *it;
    state.open.erase(it);

    DrawCheck check;
    check.gameId = gameId;
    check.round = round;
    check.serverSeedHash = commitment.serverSeedHash;
    check.drawWeights = commitment.drawWeights;
    const auto* object = result.if_object();
    // Clamped before narrowing to int. A number such as 5000 becomes 1000, which still matches
    // none of the ten outcomes.
    if (const auto* winNo = object ? object->if_contains("winNo") : nullptr; winNo && winNo->is_int64())
        check.winNo = static_cast<int>(std::clamp<int64_t>(winNo->get_int64(), -1, 1000));
    const auto* seed = object ? object->if_contains("serverSeed") : nullptr;
    const auto* seedText = seed ? seed->if_string() : nullptr;
    // A seed that fails these tests is not stored, and the round is then judged as if no seed had
    // been revealed.
    if (seedText != nullptr && seedText->size() <= kLongestSeed && IsPrintable(*seedText))
        check.serverSeed = std::string(*seedText);

    // The tests run from the most basic to the last: a readable commitment, a seed, a matching
    // hash and only then the draw. The first that fails sets the verdict, so a result is compared
    // only when the seed is proven to be the committed one.
    DrawVerdict verdict = DrawVerdict::Verified;
    if (!commitment.problem.empty()) {
        verdict = DrawVerdict::Unreadable;
        check.reason = "The commitment of " + RoundText(round) + " could not be read: " + commitment.problem + ".";
    } else if (check.serverSeed.empty()) {
        verdict = DrawVerdict::SeedMissing;
        check.reason = "The server did not reveal the seed of " + RoundText(round) + ".";
    } else if (DrawRule::Sha256Hex(check.serverSeed) != check.serverSeedHash) {
        verdict = DrawVerdict::SeedMismatch;
        check.reason =
            "The revealed seed of " + RoundText(round) + " does not match the commitment made before betting.";
    } else {
        const auto drawn = DrawRule::Draw(check.serverSeed, round, check.drawWeights);
        check.drawn = drawn->outcome;
        check.attempt = drawn->attempt;
        check.attemptHex = Hex8(drawn->value);
        check.roll = drawn->roll;
        if (check.drawn != check.winNo) {
            verdict = DrawVerdict::ResultMismatch;
            check.reason = "The seed of " + RoundText(round) + " draws " + std::string(ItemDisplayName(check.drawn)) +
                           ", but the server announced " + std::string(ItemDisplayName(check.winNo)) + ".";
        } else {
            check.reason = "The seed of " + RoundText(round) + " matches the commitment and draws " +
                           std::string(ItemDisplayName(check.drawn)) + ".";
        }
    }
    check.verdict = VerdictText(verdict);

    // Removes an earlier check of the same round, so that the new one replaces it and becomes the
    // newest entry.
    std::erase_if(state.checks, [&](const DrawCheck& c) { return c.gameId == gameId && c.round == round; });
    state.checks.push_back(check);
    if (state.checks.size() > kKeptChecks)
        state.checks.erase(state.checks.begin());
    return check;
}

const DrawCheck* DrawVerifier::CheckOf(const std::string& gameId, int64_t round) const
{
    // Searches from the newest entry back. The returned pointer refers into state.checks, so a
    // later Reveal or Load can invalidate it.
    for (auto it = state.checks.rbegin(); it != state.checks.rend(); ++it) {
        if (it->gameId == gameId && it->round == round)
            return &*it;
    }
    return nullptr;
}

std::string DrawVerifier::Save() const { return Engine::Json::Write(state); }

void DrawVerifier::Load(std::string_view text)
{
    // Text that cannot be read gives an empty state instead of keeping the previous one.
    state = Engine::Json::Read<DrawVerifierState>(text, Engine::Json::ReadMode::Plain).value_or(DrawVerifierState{});
    // Stored text is outside input too: keep the lists within their bounds.
    while (state.open.size() > kKeptCommitments)
        state.open.erase(state.open.begin());
    while (state.checks.size() > kKeptChecks)
        state.checks.erase(state.checks.begin());
}

DrawVerdict DrawVerifier::VerdictOf(const DrawCheck& check)
{
    for (DrawVerdict verdict : {DrawVerdict::Verified, DrawVerdict::SeedMismatch, DrawVerdict::ResultMismatch,
                                DrawVerdict::SeedMissing, DrawVerdict::Unreadable}) {
        if (check.verdict == VerdictText(verdict))
            return verdict;
    }
    // A stored word that matches no verdict, for example from edited text, counts as Unreadable.
    return DrawVerdict::Unreadable;
}

} // namespace Zorel::Gameplay
