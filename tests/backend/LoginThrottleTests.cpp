#include "backend/LoginThrottle.h"

#include <vector>

#include <gtest/gtest.h>

namespace Backend {
namespace {

constexpr int64_t kSecond = 1000;
constexpr int64_t kMinute = 60 * kSecond;
constexpr const char* kOwner = "asha@mail.example";
constexpr const char* kHome = "198.51.100.7";
constexpr const char* kGuesser = "203.0.113.9";

// Wrong passwords for `name` from `client`, each tried as soon as allowed;
// answers the clock after the last one.
int64_t FailAsSoonAsAllowed(LoginThrottle& throttle, const std::string& name, const std::string& client, int count,
                            int64_t now)
{
    for (int i = 0; i < count; ++i) {
        now += throttle.WaitMs(name, client, now);
        throttle.Failed(name, client, now);
    }
    return now;
}

TEST(LoginThrottle, EachWrongPasswordPastTheFreeOnesDoublesTheWaitUpToTheCeiling)
{
    LoginThrottle throttle;
    int64_t now = 0;
    std::vector<int64_t> waits;
    for (int i = 0; i < 10; ++i) {
        const int64_t wait = throttle.WaitMs(kOwner, kGuesser, now);
        waits.push_back(wait);
        now += wait;
        throttle.Failed(kOwner, kGuesser, now);
    }
    // Five tries at once, then 30 s, 1, 2, 4, 8 minutes, then the 15-minute ceiling.
    EXPECT_EQ(waits,
              (std::vector<int64_t>{0, 0, 0, 0, 0, 30 * kSecond, kMinute, 2 * kMinute, 4 * kMinute, 8 * kMinute}));
    EXPECT_EQ(throttle.WaitMs(kOwner, kGuesser, now), 15 * kMinute);
    throttle.Failed(kOwner, kGuesser, now + 15 * kMinute);
    EXPECT_EQ(throttle.WaitMs(kOwner, kGuesser, now + 15 * kMinute), 15 * kMinute);

    // Waiting part of it leaves the rest; a right password forgets the count.
    EXPECT_EQ(throttle.WaitMs(kOwner, kGuesser, now + 20 * kMinute), 10 * kMinute);
    throttle.Succeeded(kOwner, kGuesser);
    EXPECT_EQ(throttle.WaitMs(kOwner, kGuesser, now + 20 * kMinute), 0);
}

TEST(LoginThrottle, SomeoneElsesGuessingNeverHoldsTheOwnerBack)
{
    LoginThrottle throttle;
    const int64_t now = FailAsSoonAsAllowed(throttle, kOwner, kGuesser, 12, 0);
    EXPECT_EQ(throttle.WaitMs(kOwner, kGuesser, now), 15 * kMinute);
    // The old hard lock refused the owner here; now they sign in at once.
    EXPECT_EQ(throttle.WaitMs(kOwner, kHome, now), 0);
    throttle.Failed(kOwner, kHome, now);
    EXPECT_EQ(throttle.WaitMs(kOwner, kHome, now), 0);
}

TEST(LoginThrottle, OneClientSprayingManyAccountsWaitsAfterItsOwnFreeTries)
{
    LoginThrottle throttle;
    int64_t now = 0;
    for (int i = 0; i < 19; ++i)
        throttle.Failed("user" + std::to_string(i) + "@mail.example", kGuesser, now);
    EXPECT_EQ(throttle.WaitMs("fresh@mail.example", kGuesser, now), 0);
    throttle.Failed("user19@mail.example", kGuesser, now);
    // Twenty wrong passwords over twenty accounts: even a fresh one waits.
    EXPECT_EQ(throttle.WaitMs("fresh@mail.example", kGuesser, now), 30 * kSecond);
    // A right password for one account does not clear the client's count.
    throttle.Succeeded("user3@mail.example", kGuesser);
    EXPECT_EQ(throttle.WaitMs("fresh@mail.example", kGuesser, now), 30 * kSecond);
    EXPECT_EQ(throttle.WaitMs("fresh@mail.example", kHome, now), 0);
}

TEST(LoginThrottle, CountsAreForgottenADayAfterTheLastWrongPassword)
{
    LoginThrottle throttle;
    const int64_t now = FailAsSoonAsAllowed(throttle, kOwner, kGuesser, 8, 0);
    const int64_t day = 24 * 60 * kMinute;
    EXPECT_GT(throttle.WaitMs(kOwner, kGuesser, now), 0);
    throttle.Failed(kOwner, kGuesser, now + day - 1);
    // A day later the next wrong password is free again, but only one day
    // after the latest.
    EXPECT_GT(throttle.WaitMs(kOwner, kGuesser, now + day), 0);
    EXPECT_EQ(throttle.WaitMs(kOwner, kGuesser, now + 2 * day), 0);
    throttle.Failed(kOwner, kGuesser, now + 2 * day);
    EXPECT_EQ(throttle.WaitMs(kOwner, kGuesser, now + 2 * day), 0);
}

TEST(LoginThrottle, StaysBoundedByDroppingTheOldestCounts)
{
    LoginLimits limits;
    limits.maxRecords = 100;
    LoginThrottle throttle(limits);
    int64_t now = FailAsSoonAsAllowed(throttle, kOwner, kGuesser, 6, 0);
    ASSERT_GT(throttle.WaitMs(kOwner, kGuesser, now), 0);
    for (int i = 0; i < 150; ++i)
        throttle.Failed("flood" + std::to_string(i) + "@mail.example", "10.0.0." + std::to_string(i), ++now);
    now = FailAsSoonAsAllowed(throttle, "ravi@mail.example", kHome, 6, now + 1);
    // The oldest count made room; the newest ones are whole.
    EXPECT_EQ(throttle.WaitMs(kOwner, kGuesser, now), 0);
    EXPECT_GT(throttle.WaitMs("ravi@mail.example", kHome, now), 0);
}

TEST(LoginThrottle, TheRefusalSaysHowLongToWait)
{
    EXPECT_EQ(LoginThrottle::RefusalText(1), "Too many wrong passwords; try again in 1 second");
    EXPECT_EQ(LoginThrottle::RefusalText(30 * kSecond), "Too many wrong passwords; try again in 30 seconds");
    EXPECT_EQ(LoginThrottle::RefusalText(15 * kMinute), "Too many wrong passwords; try again in 15 minutes");
}

} // namespace
} // namespace Backend
