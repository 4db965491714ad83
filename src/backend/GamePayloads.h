#pragma once
// The JSON objects the game server sends, with the keys and types the
// client reads (join snapshot, bet reply, round result, top winners, the
// leaderboards). Pure; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <boost/json/object.hpp>

#include "backend/Player.h"
#include "backend/RoundStore.h"

namespace Backend {

struct SnapshotInput {
    int64_t round = 0;
    int secondsLeft = 0;
    std::vector<int> history;
    int64_t balance = 0;
    int64_t todayWin = 0;
    // The commitment to the round's seed; empty sends none.
    std::string serverSeedHash;
};

struct ResultInput {
    int64_t round = 0;
    int winNo = 0;
    std::vector<SettledBet> bets;
    std::vector<int> history;
    // The round's seed, revealed; empty sends none.
    std::string serverSeed;
};

struct BoardsInput {
    std::vector<BoardRow> weekly;
    std::vector<BoardRow> daily;
    std::optional<Player> player;
    std::optional<BoardRow> lastWinner;
    int64_t weeklyAmount = 0;
    int64_t prize = 0;
    int64_t nowMs = 0;
    int64_t weekEndMs = 0;
};

class GamePayloads {
public:
    // `pictureBase` is prefixed to stored picture paths ("avatar/3.png").
    explicit GamePayloads(std::string pictureBase_) : pictureBase(std::move(pictureBase_)) {}

    // "OnTimerStart": RoundCount, gametimer and the draw commitment.
    static boost::json::object RoundStart(int64_t round, int seconds, const std::string& serverSeedHash);
    // "OnCurrentTimer": RoundCount, gametimer, previousWins, botsBetsDetails,
    // balance (text), userDailyWin, currentWin, and the draw commitment.
    boost::json::object Snapshot(const SnapshotInput& input) const;
    // "OnBetsPlaced": {status, message, data: {status, message, result: {currentBalance}}}.
    static boost::json::object BetReply(bool accepted, const std::string& message, int64_t balance);
    // The whole "OnBetsPlaced" event frame of BetReply, the same text as
    // SocketProtocol::EventFrame makes of it, written directly: the bet
    // writer answers tens of thousands of bets a second.
    static std::string BetReplyFrame(bool accepted, const std::string& message, int64_t balance);
    // "OnWinNo" / "OnWinNoJungle": the round's Root, players by win, and
    // the revealed seed (serverSeed).
    boost::json::object Result(const ResultInput& input) const;

    // The result event frames of a round for its room: the first `head`
    // entries for everyone, and for a player beyond them its own entry
    // after those (the client shows the first three and looks for its own).
    // Encoded once: a player's frame is the shared text with its entry put
    // in, so a room of many players costs no more than one frame each.
    struct ResultFrames {
        std::string shared;
        // Where the shared text takes one more entry (the end of userIds).
        size_t insertAt = 0;
        bool headEmpty = true;
        // The entries beyond the head, by player id, as JSON text.
        std::unordered_map<int64_t, std::string> extra;
        // The frame for `playerId` (the shared one for a spectator or a
        // player among the head).
        std::string For(int64_t playerId) const;
    };
    ResultFrames ResultFramesOf(std::string_view event, const ResultInput& input, size_t head) const;
    // "userWinAmount": {amount}.
    static boost::json::object WinAmount(int64_t amount);
    // "topWinner" / "topWinnerJungle": {weekly, daily}; an absent winner
    // is sent with amount 0 and an empty name.
    boost::json::object TopWinners(const std::optional<BoardRow>& weekly, const std::optional<BoardRow>& daily) const;
    // The acknowledgement of "winnerList" (RootDailyUsers).
    boost::json::object Boards(const BoardsInput& input) const;

    // The full address of a stored picture path; empty for none.
    std::string PictureUrl(const std::string& path) const;

    // Adds the commitment keys the client checks the draw against:
    // serverSeedHash and drawWeights (the ten weights, win number order).
    static void AddCommitment(boost::json::object& payload, const std::string& serverSeedHash);

private:
    boost::json::object BoardEntry(const BoardRow& row) const;
    boost::json::object ResultEntry(const SettledBet& bet) const;
    std::string pictureBase;
};

} // namespace Backend
