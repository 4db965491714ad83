#include "backend/GamePayloads.h"

#include "backend/SocketProtocol.h"

#include <gtest/gtest.h>

namespace Backend {
namespace {

TEST(GamePayloads, TheBetReplyFrameIsTheEventFrameOfTheBetReply)
{
    const struct {
        bool accepted;
        std::string message;
        int64_t balance;
    } rows[] = {
        {true, "Bets placed", 9850},
        {false, "Betting is closed for this round", 0},
        {false, "Invalid bets: \"pizza_total_bets\" must be a whole number \\ 0..2147483647", 10},
        {false, std::string("control \x01 and \xc3\xa9 text"), INT64_C(9007199254740993)},
        {false, "", -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        EXPECT_EQ(GamePayloads::BetReplyFrame(row.accepted, row.message, row.balance),
                  SocketProtocol::EventFrame("OnBetsPlaced", GamePayloads::BetReply(row.accepted, row.message, row.balance)));
    }
}

} // namespace
} // namespace Backend
