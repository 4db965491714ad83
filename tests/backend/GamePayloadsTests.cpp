/*
 * Holds two ways of building a socket frame to the same bytes: the direct one, and
 * SocketProtocol::EventFrame over the JSON payload. The first test compares them for bet replies.
 * The second does so for result frames, which come as one shared frame plus variants for single
 * players, and also parses them back to see whose entries they list. A change to a payload made in
 * only one of the two ways fails here.
 */
#include "backend/GamePayloads.h"

#include <gtest/gtest.h>

#include "backend/SocketProtocol.h"
#include "engine/json/Json.h"

namespace Backend {
namespace {

TEST(GamePayloads, TheBetReplyFrameIsTheEventFrameOfTheBetReply)
{
    // The messages cover what JSON text must escape or pass through: quotes, a backslash, a
    // control byte, UTF-8 and nothing at all. The balance 9007199254740993 is 2^53 + 1, which a
    // double cannot hold, so a detour through floating point would show.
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
        EXPECT_EQ(
            GamePayloads::BetReplyFrame(row.accepted, row.message, row.balance),
            SocketProtocol::EventFrame("OnBetsPlaced", GamePayloads::BetReply(row.accepted, row.message, row.balance)));
    }
}

TEST(GamePayloads, EachPlayerBeyondTheHeadGetsTheHeadAndItsOwnEntry)
{
    GamePayloads payloads("https://pictures.test/");
    ResultInput input;
    input.round = 12;
    input.winNo = 4;
    input.history = {1, 4};
    // Thirteen bets against a head of ten leave players 11 to 13 outside it. The quote in each
    // name makes the entries need escaping.
    for (int64_t i = 1; i <= 13; ++i)
        input.bets.push_back(
            SettledBet{i, "u" + std::to_string(i), "P\"" + std::to_string(i), "avatar/1.png", 10, 100 - i, 500});
    auto list = [](const std::string& frame) {
        // Skips the "42" packet prefix; what remains is the array of event name and payload, hence
        // at(1).
        auto arguments = Engine::Json::Parse(std::string_view(frame).substr(2));
        EXPECT_TRUE(arguments) << frame;
        std::vector<std::string> ids;
        for (const auto& entry : arguments->as_array().at(1).at("userIds").as_array())
            ids.emplace_back(entry.at("userId").as_string());
        return ids;
    };
    std::vector<std::string> head;
    for (int i = 1; i <= 10; ++i)
        head.push_back("u" + std::to_string(i));
    const auto frames = payloads.ResultFramesOf("OnWinNo", input, 10);
    EXPECT_EQ(list(frames.shared), head);
    // Player 3 is already in the head and 99 placed no bet, so neither gets an extra entry.
    EXPECT_EQ(frames.For(3), frames.shared);
    EXPECT_EQ(frames.For(99), frames.shared);
    auto withOwn = head;
    withOwn.push_back("u12");
    EXPECT_EQ(list(frames.For(12)), withOwn);
    // The same text as the whole record built with those entries.
    ResultInput own = input;
    own.bets = std::vector<SettledBet>(input.bets.begin(), input.bets.begin() + 10);
    // Index 11 is player 12, appended after the ten as For(12) does.
    own.bets.push_back(input.bets[11]);
    EXPECT_EQ(frames.For(12), SocketProtocol::EventFrame("OnWinNo", payloads.Result(own)));
    // No head at all: a player's list is its own entry.
    const auto none = payloads.ResultFramesOf("OnWinNoJungle", input, 0);
    EXPECT_TRUE(list(none.shared).empty());
    EXPECT_EQ(list(none.For(5)), std::vector<std::string>{"u5"});
}

} // namespace
} // namespace Backend
