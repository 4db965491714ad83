#include "engine/core/FrameWake.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/MainThreadQueue.h"

namespace Engine {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(FrameWaiter, AWakeFromAnotherThreadEndsTheWaitAndOneBeforeItIsKept)
{
    FrameWaiter waiter;
    // A wake while nothing waits (during a frame) is kept for the next wait.
    waiter.Wake();
    waiter.Wake();
    EXPECT_TRUE(waiter.WaitUntil(Clock::now() + 60s));
    // Used up: the next wait runs to its deadline.
    EXPECT_FALSE(waiter.WaitUntil(Clock::now() + 1ms));

    std::atomic<bool> waiting{false};
    std::thread network([&] {
        while (!waiting)
            std::this_thread::yield();
        waiter.Wake();
    });
    waiting = true;
    // Bounded by the deadline whichever way it goes; a lost wake would fail.
    EXPECT_TRUE(waiter.WaitUntil(Clock::now() + 60s));
    network.join();
}

TEST(FrameWake, PostingForTheMainThreadWakesTheInstalledWaker)
{
    std::atomic<int> wakes{0};
    FrameWake::SetWaker([&wakes] { ++wakes; });
    MainThreadQueue queue;
    std::thread worker([&] { queue.Post([] {}); });
    worker.join();
    EXPECT_EQ(wakes.load(), 1);
    FrameWake::SetWaker(nullptr);
    // Without a waker a wake is nothing at all.
    FrameWake::Wake();
    queue.Post([] {});
    EXPECT_EQ(wakes.load(), 1);
    queue.RunAll();
}

} // namespace
} // namespace Engine
