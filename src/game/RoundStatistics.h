#pragma once
// The statistics of the results one game's rounds showed this client: how
// often each of the ten win numbers came up over the last 10, 50 or 100
// rounds, the current streaks, and how many rounds ago each one last came
// up. Fed only with what the server already sends: each round's result and
// the history lists of the results and of the join snapshot.
//
// Results are kept by round number (newest 100). A history list carries no
// round numbers; its entries are taken as consecutive rounds ending at the
// round it is known to end at, and fill only rounds not known yet. A list
// that disagrees with a known result at any round is not used at all: its
// rounds are then not consecutive (a round the server never settled), and
// a wrong guess would count a result twice. A known result that changes
// means the server's round counter started again; the old rounds go.
//
// Pure model; main thread.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/describe/class.hpp>

namespace Zorel::Gameplay {

// One round's result as the client saw it (also the stored form).
struct SeenResult {
    int64_t round = 0;
    int winNo = 0;
};
BOOST_DESCRIBE_STRUCT(SeenResult, (), (round, winNo))

class RoundStatistics {
public:
    static constexpr size_t kKeptRounds = 100;
    static constexpr size_t kOutcomeCount = 10;

    struct Window {
        // Rounds counted: the newest min(asked, known).
        size_t rounds = 0;
        std::array<int, kOutcomeCount> counts{};
    };
    struct Streak {
        // The win number (item streak) or 8/9 (side streak: veg for the
        // vegetables 0..3 and the veg result, non-veg for the rest).
        int winNo = -1;
        int length = 0;
    };

    // Records the result of `round`. False when nothing changed (a repeat,
    // a win number outside 0..9 or a round below 1).
    bool AddResult(int64_t round, int winNo);
    // Fills rounds not known yet from a history list, oldest first, whose
    // last entry is the result of `newestRound`. False when nothing changed.
    bool AddHistory(int64_t newestRound, const std::vector<int>& oldestFirst);

    // Counts over the newest `lastRounds` known rounds.
    Window Over(size_t lastRounds) const;
    // The newest result and how many consecutive rounds it has come up.
    Streak ItemStreak() const;
    // The newest result's side and how many consecutive rounds it held.
    Streak SideStreak() const;
    // Per win number: the newest round minus the round it last came up
    // (0 = the newest round), or none when it is not among the kept rounds.
    std::array<std::optional<int64_t>, kOutcomeCount> RoundsSince() const;

    // Known rounds, oldest first.
    const std::vector<SeenResult>& Rounds() const { return rounds; }

    std::string Save() const;
    // Unreadable or out-of-range stored entries are dropped.
    void Load(std::string_view text);

    // The side of a win number: 8 (veg) or 9 (non-veg).
    static int SideOf(int winNo);

private:
    template <class Same>
    Streak StreakOf(Same same) const;
    void Trim();

    std::vector<SeenResult> rounds;
};

} // namespace Zorel::Gameplay
