#pragma once
// The schedule of endless rounds, as pure arithmetic on a steady clock so
// that every timing rule is testable without waiting:
//
//   Betting (betting)  -> TimeUp -> Drawing (drawing) -> Result
//   -> Showing (showing) -> NextRound -> Betting of round + 1 ...
//
// Not thread-safe; the game hub owns one per room under its lock.

#include <chrono>
#include <cstdint>
#include <optional>

namespace Backend {

using SteadyTime = std::chrono::steady_clock::time_point;
using SteadyDuration = std::chrono::steady_clock::duration;

enum class RoundPhase { Betting, Drawing, Showing };
enum class RoundStep { TimeUp, Result, NextRound };

struct RoundDurations {
    SteadyDuration betting = std::chrono::seconds(30);
    SteadyDuration drawing = std::chrono::seconds(8);
    SteadyDuration showing = std::chrono::seconds(10);
};

class RoundTimeline {
public:
    // Round `firstRound` starts betting at `start`.
    RoundTimeline(RoundDurations durations, int64_t firstRound, SteadyTime start);

    RoundPhase Phase() const { return phase; }
    int64_t Round() const { return round; }
    // When the current phase ends; the caller's timer aims at it.
    SteadyTime PhaseEnd() const { return phaseEnd; }

    // Moves on by one phase when the current one has ended at `now` and
    // says which step that was; no step while it runs. Call again until it
    // answers none: zero-length phases end at once. A step that is late by
    // more than a second (a stalled process) starts the next phase at `now`
    // instead of hurrying through the missed ones.
    std::optional<RoundStep> Advance(SteadyTime now);

    // True while bets are taken: betting phase and its end not reached.
    bool BettingOpen(SteadyTime now) const;
    // True when a bet that arrived at `arrival` belongs to the current round:
    // it arrived within the round's betting window and the round's result is
    // not out yet. A bet's frame can wait in a busy server past time-up; it
    // still counts when it arrived in time, so the close is judged by the
    // arrival, not by when the bet is handled.
    bool TakesBetArrivedAt(SteadyTime arrival) const;
    // Whole seconds of betting left, rounded down (0 outside betting), so a
    // client counting down from it always sends before betting closes.
    int BettingSecondsLeft(SteadyTime now) const;

private:
    RoundDurations durations;
    int64_t round = 1;
    RoundPhase phase = RoundPhase::Betting;
    SteadyTime phaseEnd;
    // The current round's betting window, kept through its draw.
    SteadyTime bettingStart;
    SteadyTime bettingEnd;
};

} // namespace Backend
