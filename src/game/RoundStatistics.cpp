/*
 * Keeps results in a vector sorted by round number, without duplicate rounds, and derives all
 * figures from it on request. AddResult and AddHistory find their place by binary search, reject
 * win numbers outside the range and trim the oldest rounds. The queries rely on that: they use win
 * numbers as array indexes unchecked and take the last element as the newest round.
 */
#include "game/RoundStatistics.h"

#include <algorithm>

#include "engine/json/Json.h"

namespace Zorel::Gameplay {

namespace {

bool IsWinNumber(int winNo) { return winNo >= 0 && winNo < static_cast<int>(RoundStatistics::kOutcomeCount); }

// The stored form (preference "RoundStatistics", one per game).
struct StoredStatistics {
    std::vector<SeenResult> rounds;
};
BOOST_DESCRIBE_STRUCT(StoredStatistics, (), (rounds))

auto FindRound(std::vector<SeenResult>& rounds, int64_t round)
{
    // Gives the entry of `round` or, if it is unknown, the place where inserting it keeps the
    // order; callers must compare the round number to tell which.
    return std::lower_bound(rounds.begin(), rounds.end(), round,
                            [](const SeenResult& seen, int64_t r) { return seen.round < r; });
}

} // namespace

bool RoundStatistics::AddResult(int64_t round, int winNo)
{
    if (round < 1 || !IsWinNumber(winNo))
        return false;
    auto at = FindRound(rounds, round);
    if (at != rounds.end() && at->round == round) {
        if (at->winNo == winNo)
            return false;
        // The same round with another result: the server counts afresh.
        rounds.clear();
        // Clearing invalidated the iterator, so it is set anew before the insert.
        at = rounds.end();
    }
    rounds.insert(at, SeenResult{round, winNo});
    Trim();
    return true;
}

bool RoundStatistics::AddHistory(int64_t newestRound, const std::vector<int>& oldestFirst)
{
    // New rounds are collected here first, so that a disagreement found late in the list leaves
    // `rounds` untouched.
    std::vector<SeenResult> guessed;
    const auto count = static_cast<int64_t>(oldestFirst.size());
    for (int64_t i = 0; i < count; ++i) {
        // With newestRound 20 and three entries, the rounds are 18, 19 and 20. A list longer than
        // the round number reaches below 1, and those entries are skipped.
        const int64_t round = newestRound - (count - 1 - i);
        const int winNo = oldestFirst[static_cast<size_t>(i)];
        if (round < 1 || !IsWinNumber(winNo))
            continue;
        auto at = FindRound(rounds, round);
        if (at != rounds.end() && at->round == round) {
            if (at->winNo != winNo)
                return false;
            continue;
        }
        guessed.push_back(SeenResult{round, winNo});
    }
    if (guessed.empty())
        return false;
    // The place is looked up again for each entry, because every insert shifts the vector and may
    // reallocate it.
    for (const SeenResult& seen : guessed)
        rounds.insert(FindRound(rounds, seen.round), seen);
    Trim();
    return true;
}

void RoundStatistics::Trim()
{
    if (rounds.size() > kKeptRounds)
        rounds.erase(rounds.begin(), rounds.begin() + static_cast<std::ptrdiff_t>(rounds.size() - kKeptRounds));
}

RoundStatistics::Window RoundStatistics::Over(size_t lastRounds) const
{
    Window window;
    // Capping at the known rounds keeps the start index from wrapping below zero: asked for 50
    // with 30 known, the loop runs from 0 and reports 30.
    window.rounds = std::min(lastRounds, rounds.size());
    for (size_t i = rounds.size() - window.rounds; i < rounds.size(); ++i)
        ++window.counts[static_cast<size_t>(rounds[i].winNo)];
    return window;
}

// 0..3 and 8 give 8; everything else, 4..7 and 9 among them, gives 9.
int RoundStatistics::SideOf(int winNo) { return (winNo >= 0 && winNo <= 3) || winNo == 8 ? 8 : 9; }

template <class Same>
RoundStatistics::Streak RoundStatistics::StreakOf(Same same) const
{
    Streak streak;
    if (rounds.empty())
        return streak;
    const SeenResult& newest = rounds.back();
    streak.length = 1;
    // A gap in the round numbers ends the streak: what came up there is unknown.
    for (size_t i = rounds.size() - 1; i > 0; --i) {
        // Round numbers are compared between neighbours, results against the newest. Known rounds
        // 5, 6 and 8 give a length of 1 whatever came up, since 7 is missing.
        const SeenResult& older = rounds[i - 1];
        if (older.round != rounds[i].round - 1 || !same(older.winNo, newest.winNo))
            break;
        ++streak.length;
    }
    return streak;
}

RoundStatistics::Streak RoundStatistics::ItemStreak() const
{
    Streak streak = StreakOf([](int a, int b) { return a == b; });
    if (!rounds.empty())
        streak.winNo = rounds.back().winNo;
    return streak;
}

RoundStatistics::Streak RoundStatistics::SideStreak() const
{
    // Results 2, 8, 0 in consecutive rounds make a side streak of 3, though the item streak is 1.
    Streak streak = StreakOf([](int a, int b) { return SideOf(a) == SideOf(b); });
    if (!rounds.empty())
        streak.winNo = SideOf(rounds.back().winNo);
    return streak;
}

std::array<std::optional<int64_t>, RoundStatistics::kOutcomeCount> RoundStatistics::RoundsSince() const
{
    std::array<std::optional<int64_t>, kOutcomeCount> since{};
    if (rounds.empty())
        return since;
    const int64_t newest = rounds.back().round;
    for (auto it = rounds.rbegin(); it != rounds.rend(); ++it) {
        auto& entry = since[static_cast<size_t>(it->winNo)];
        // Walking from the newest back, the first hit is the latest one, so later hits must not
        // overwrite it. With newest round 20, a number last seen in round 17 gets 3.
        if (!entry)
            entry = newest - it->round;
    }
    return since;
}

std::string RoundStatistics::Save() const { return Engine::Json::Write(StoredStatistics{rounds}); }

void RoundStatistics::Load(std::string_view text)
{
    rounds.clear();
    const auto stored = Engine::Json::Read<StoredStatistics>(text, Engine::Json::ReadMode::Plain);
    if (!stored)
        return;
    // Through AddResult, so a damaged store still gives sorted, valid rounds.
    for (const SeenResult& seen : stored->rounds)
        AddResult(seen.round, seen.winNo);
}

} // namespace Zorel::Gameplay
