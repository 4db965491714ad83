/*
 * Sends login requests over HTTP to a running backend and compares both the HTTP status and the
 * JSON answer. One test covers the answer for a known player, the other a table of requests that
 * must be refused, after which the demo player's balance must be unchanged. Each test starts its
 * own backend, so no balance carries over.
 */
#include "backend/BalanceService.h"

#include <gtest/gtest.h>

#include "backend/support/RunningBackend.h"

namespace BackendTest {
namespace {

TEST(BalanceService, AnswersAKnownPlayersBalanceAndIds)
{
    RunningBackend backend;
    const auto answer = JsonOf(PostForm(backend.Balance("/auth/login"), Form({{"userId", "demo"}})));
    ASSERT_TRUE(answer.is_object());
    EXPECT_EQ(answer.at("status"), 200);
    const auto& result = answer.at("result");
    // The balance is a JSON number in this answer, while the two ids below it are strings; a
    // client that reads them depends on these kinds.
    EXPECT_EQ(result.at("currentBalance"), 10000);
    EXPECT_EQ(result.at("isCoinSeller"), false);
    EXPECT_EQ(result.at("name"), "Demo player");
    EXPECT_EQ(result.at("gameId"), "4");
    EXPECT_EQ(result.at("storeId"), "1");
}

TEST(BalanceService, RefusesUnknownPlayersAndBadRequests)
{
    RunningBackend backend;
    const std::string url = backend.Balance("/auth/login");
    // Two statuses are expected because they can differ: an unknown player gives HTTP 200 with 400
    // in the body, while a malformed request gives 400 in both. The oversized body is 7 + 5000 =
    // 5007 bytes long.
    const struct {
        const char* what;
        HttpCall call;
        long httpStatus;
        int status;
    } rows[] = {
        // A refusal the client shows as a toast: an answer, so HTTP 200.
        {"an unknown player", {"POST", url, "application/x-www-form-urlencoded", "userId=nobody", {}, {}}, 200, 400},
        {"an empty user id", {"POST", url, "application/x-www-form-urlencoded", "userId=", {}, {}}, 200, 400},
        {"no user id", {"POST", url, "application/x-www-form-urlencoded", "name=demo", {}, {}}, 400, 400},
        {"a broken escape", {"POST", url, "application/x-www-form-urlencoded", "userId=%zz", {}, {}}, 400, 400},
        {"JSON instead of a form", {"POST", url, "application/json", R"({"userId":"demo"})", {}, {}}, 400, 400},
        {"a control character", {"POST", url, "application/x-www-form-urlencoded", "userId=de%00mo", {}, {}}, 400, 400},
        {"an oversized body",
         {"POST", url, "application/x-www-form-urlencoded", "userId=" + std::string(5000, 'a'), {}, {}},
         400,
         400},
        {"another method", {"GET", url, {}, {}, {}, {}}, 405, 405},
        {"another path",
         {"POST", backend.Balance("/auth/other"), "application/x-www-form-urlencoded", "userId=demo", {}, {}},
         404,
         404},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto result = row.call.Run();
        EXPECT_EQ(result.status, row.httpStatus);
        const auto body = JsonOf(result);
        // A refusal must still be a JSON object with a message, also for a wrong path or method.
        // The assertion stops the test before at is used on something else.
        ASSERT_TRUE(body.is_object()) << result.body;
        EXPECT_EQ(body.at("status"), row.status);
        EXPECT_FALSE(body.at("message").as_string().empty());
    }
    // Also shows that the server still answers normally after the whole series of bad requests.
    EXPECT_EQ(backend.BalanceOf("demo"), 10000);
}

} // namespace
} // namespace BackendTest
