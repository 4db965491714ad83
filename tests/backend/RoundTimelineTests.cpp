/*
 * Drives RoundTimeline with made-up times, so nothing sleeps. Advance is given the current time
 * and answers at most one step per call, moving phase and round along; the other methods are then
 * asked about that state. Times must go forward within a test, since its rows share one timeline.
 */
#include "backend/RoundTimeline.h"

#include <gtest/gtest.h>

namespace Backend {
namespace {

using namespace std::chrono_literals;

// Betting, drawing and showing, in that order: a round lasts 30 + 8 + 10 = 48 s.
const RoundDurations kDurations{30s, 8s, 10s};

TEST(RoundTimeline, StepsThroughTimeUpResultAndTheNextRound)
{
    const SteadyTime start{};
    RoundTimeline timeline(kDurations, 7, start);
    // The second row at 30s shows that a step is handed out once. The next round starts at 48s, so
    // its time-up is due at 48 + 30 = 78s.
    const struct {
        SteadyDuration at;
        std::optional<RoundStep> step;
        RoundPhase phase;
        int64_t round;
    } rows[] = {
        {29999ms, std::nullopt, RoundPhase::Betting, 7},  {30s, RoundStep::TimeUp, RoundPhase::Drawing, 7},
        {30s, std::nullopt, RoundPhase::Drawing, 7},      {38s, RoundStep::Result, RoundPhase::Showing, 7},
        {47s, std::nullopt, RoundPhase::Showing, 7},      {48s, RoundStep::NextRound, RoundPhase::Betting, 8},
        {78s, RoundStep::TimeUp, RoundPhase::Drawing, 8},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::chrono::duration_cast<std::chrono::milliseconds>(row.at).count());
        EXPECT_EQ(timeline.Advance(start + row.at), row.step);
        EXPECT_EQ(timeline.Phase(), row.phase);
        EXPECT_EQ(timeline.Round(), row.round);
    }
}

TEST(RoundTimeline, BettingSecondsLeftRoundDownAndBettingClosesAtTheDeadline)
{
    const SteadyTime start{};
    RoundTimeline timeline(kDurations, 1, start);
    const struct {
        SteadyDuration at;
        int left;
        bool open;
    } rows[] = {
        {0s, 30, true}, {1ms, 29, true}, {28500ms, 1, true}, {29001ms, 0, true}, {30s, 0, false}, {31s, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::chrono::duration_cast<std::chrono::milliseconds>(row.at).count());
        EXPECT_EQ(timeline.BettingSecondsLeft(start + row.at), row.left);
        EXPECT_EQ(timeline.BettingOpen(start + row.at), row.open);
    }
}

TEST(RoundTimeline, ABetCountsByItsArrivalUntilTheResultIsOut)
{
    const SteadyTime start{};
    RoundTimeline timeline(kDurations, 1, start);
    // Steps run at `now`; the bet arrived at `arrival`.
    const struct {
        SteadyDuration now;
        SteadyDuration arrival;
        bool takes;
    } rows[] = {
        {0s, 0s, true},        {29999ms, 29999ms, true},
        {30s, 29999ms, true},  // handled after time-up, arrived before it
        {30s, 30s, false},     // arrived at the close
        {37s, 29500ms, true},  // still drawing
        {38s, 29500ms, false}, // the result is out
        {48s, 47s, false},     // arrived between rounds
        {48s, 48s, true},      // the next round's window
        {78s, 77999ms, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::chrono::duration_cast<std::chrono::milliseconds>(row.now).count());
        // Takes the steps due by `now`, one per call, until none is left; only then is the arrival
        // judged.
        while (timeline.Advance(start + row.now)) {}
        EXPECT_EQ(timeline.TakesBetArrivedAt(start + row.arrival), row.takes);
    }
}

TEST(RoundTimeline, AStalledClockStartsTheNextPhaseNowInsteadOfRushing)
{
    const SteadyTime start{};
    RoundTimeline timeline(kDurations, 1, start);
    // Time-up comes 100 s late: the draw period starts then, in full.
    EXPECT_EQ(timeline.Advance(start + 130s), RoundStep::TimeUp);
    // The late step moves the schedule: 130 + 8 = 138 s, where the original plan had 38 s.
    EXPECT_EQ(timeline.PhaseEnd(), start + 138s);
    EXPECT_EQ(timeline.Advance(start + 130s), std::nullopt);
    // Slightly late steps keep the schedule.
    EXPECT_EQ(timeline.Advance(start + 138500ms), RoundStep::Result);
    // Half a second late is tolerated: the end is counted from the planned 138 s, giving 148 s and
    // not 148.5 s.
    EXPECT_EQ(timeline.PhaseEnd(), start + 148s);
}

} // namespace
} // namespace Backend
