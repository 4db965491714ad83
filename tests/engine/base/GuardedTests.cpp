/*
 * Runs Guarded on callables that throw and on one that returns, with a LogCapture created first so
 * that what Guarded logs can be checked afterwards.
 */
#include "engine/base/Guarded.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/base/Log.h"

namespace {

using Engine::Guarded;

TEST(Guarded, LogsWhatThrowsWithWhereAndGoesOn)
{
    Engine::LogCapture log;
    EXPECT_FALSE(Guarded("reconnect thread", [] { throw std::runtime_error("link broke"); }));
    // An int carries no message, so the log can only say "unknown exception".
    EXPECT_FALSE(Guarded("event handler", [] { throw 7; }));
    EXPECT_TRUE(log.Contains("Exception in reconnect thread: link broke"));
    EXPECT_TRUE(log.Contains("Exception in event handler: unknown exception"));
}

TEST(Guarded, RunsTheCodeOnceAndLogsNothingWhenItReturns)
{
    Engine::LogCapture log;
    int runs = 0;
    EXPECT_TRUE(Guarded("frame service", [&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(log.Contains("Exception"));
}

} // namespace
