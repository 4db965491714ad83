/*
 * Keeps the current phase and its end time, moves them on only in Advance, and answers the betting
 * questions from that state and the clock time it is given.
 */
#include "backend/RoundTimeline.h"

namespace Backend {

namespace {

constexpr auto kLateRestart = std::chrono::seconds(1);

} // namespace

RoundTimeline::RoundTimeline(RoundDurations durations_, int64_t firstRound, SteadyTime start)
    : durations(durations_), round(firstRound), phaseEnd(start + durations_.betting), bettingStart(start),
      bettingEnd(phaseEnd)
{}

std::optional<RoundStep> RoundTimeline::Advance(SteadyTime now)
{
    if (now < phaseEnd)
        return std::nullopt;
    // Counting from the planned end keeps small delays from adding up: an end at 10.0 s handled at
    // 10.4 s still starts the next phase at 10.0 s, while one handled at 13 s starts it at 13 s.
    const SteadyTime from = now - phaseEnd > kLateRestart ? now : phaseEnd;
    switch (phase) {
    case RoundPhase::Betting:
        phase = RoundPhase::Drawing;
        phaseEnd = from + durations.drawing;
        return RoundStep::TimeUp;
    case RoundPhase::Drawing:
        phase = RoundPhase::Showing;
        phaseEnd = from + durations.showing;
        return RoundStep::Result;
    case RoundPhase::Showing: break;
    }
    phase = RoundPhase::Betting;
    phaseEnd = from + durations.betting;
    bettingStart = from;
    bettingEnd = phaseEnd;
    ++round;
    return RoundStep::NextRound;
}

bool RoundTimeline::BettingOpen(SteadyTime now) const { return phase == RoundPhase::Betting && now < phaseEnd; }

bool RoundTimeline::TakesBetArrivedAt(SteadyTime arrival) const
{
    // The window includes its start and excludes its end.
    return phase != RoundPhase::Showing && arrival >= bettingStart && arrival < bettingEnd;
}

int RoundTimeline::BettingSecondsLeft(SteadyTime now) const
{
    if (!BettingOpen(now))
        return 0;
    auto left = std::chrono::duration_cast<std::chrono::seconds>(phaseEnd - now);
    return static_cast<int>(left.count());
}

} // namespace Backend
