/*
 * Builds Results through Success and Failure and reads them back, including one whose value can be
 * moved but not copied.
 */
#include "engine/base/Result.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

using Engine::Result;

TEST(Result, CarriesAValueOrTheMessageOfItsFailure)
{
    auto ok = Result<int>::Success(7);
    auto failed = Result<int>::Failure("no package");
    EXPECT_TRUE(ok.Ok());
    EXPECT_TRUE(static_cast<bool>(ok));
    EXPECT_EQ(ok.Value(), 7);
    EXPECT_TRUE(ok.Error().empty());
    // The fallback 2 differs from the stored 7, so the result shows which one was returned.
    EXPECT_EQ(ok.ValueOr(2), 7);
    EXPECT_FALSE(failed.Ok());
    EXPECT_FALSE(static_cast<bool>(failed));
    EXPECT_EQ(failed.Error(), "no package");
    EXPECT_EQ(failed.ValueOr(2), 2);
}

TEST(Result, HandsOverAMoveOnlyValue)
{
    auto made = Result<std::unique_ptr<std::string>>::Success(std::make_unique<std::string>("server"));
    ASSERT_TRUE(made);
    // A unique_ptr cannot be copied, so ownership must be moved out.
    std::unique_ptr<std::string> taken = std::move(made.Value());
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, "server");
}

} // namespace
