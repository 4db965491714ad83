/*
 * Builds the JSON the game server sends: round start, join snapshot, bet answer, round result, win
 * amounts and leaderboards. The builders turn plain input into fresh objects and keep nothing
 * between calls; the one stored value is the picture base that PictureUrl puts before stored
 * paths. Bet answers and round results are also made as ready event frames. ResultFramesOf encodes
 * a result once through Result, and ResultFrames::For then splices one player's entry into that
 * shared text. Whether a value is sent as a number or as text differs between payloads and must
 * stay as it is.
 */
#include "backend/GamePayloads.h"

#include <algorithm>

#include <boost/json/array.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/string_view.hpp>

#include "backend/DrawTable.h"
#include "backend/SocketProtocol.h"

namespace Backend {

namespace {

boost::json::array IntArray(const std::vector<int>& values)
{
    boost::json::array array;
    array.reserve(values.size());
    for (int value : values)
        array.emplace_back(value);
    return array;
}

// What the drawn outcome pays per coin on its items (winPoint).
int WinPoint(int winNo)
{
    // Numbers from 0 to kItemCount - 1 have their own multiplier. Any other number, a negative one
    // included, gets the group multiplier and never reaches the table index.
    if (winNo >= 0 && winNo < kItemCount)
        return DrawTable::kMultipliers[static_cast<size_t>(winNo)];
    return DrawTable::kGroupMultiplier;
}

} // namespace

std::string GamePayloads::PictureUrl(const std::string& path) const
{
    // No separator is added, so the base must end with its own slash: "base/" and "avatar/3.png"
    // give "base/avatar/3.png". An empty path stays empty instead of becoming the bare base.
    return path.empty() ? std::string() : pictureBase + path;
}

void GamePayloads::AddCommitment(boost::json::object& payload, const std::string& serverSeedHash)
{
    // The hash and the weights go out together or not at all.
    if (serverSeedHash.empty())
        return;
    payload["serverSeedHash"] = serverSeedHash;
    boost::json::array weights;
    for (int weight : DrawTable::kWeights)
        weights.emplace_back(weight);
    payload["drawWeights"] = std::move(weights);
}

boost::json::object GamePayloads::RoundStart(int64_t round, int seconds, const std::string& serverSeedHash)
{
    boost::json::object start;
    start["RoundCount"] = round;
    start["gametimer"] = seconds;
    AddCommitment(start, serverSeedHash);
    return start;
}

boost::json::object GamePayloads::Snapshot(const SnapshotInput& input) const
{
    boost::json::object snapshot;
    snapshot["RoundCount"] = input.round;
    snapshot["gametimer"] = input.secondsLeft;
    snapshot["previousWins"] = IntArray(input.history);
    // The key is sent with an empty list, so the client still finds an array there.
    snapshot["botsBetsDetails"] = boost::json::array();
    // The balance is text here and in ResultEntry, but a number in BetReply.
    snapshot["balance"] = std::to_string(input.balance);
    snapshot["userDailyWin"] = input.todayWin;
    snapshot["currentWin"] = input.todayWin;
    AddCommitment(snapshot, input.serverSeedHash);
    return snapshot;
}

boost::json::object GamePayloads::BetReply(bool accepted, const std::string& message, int64_t balance)
{
    // The same status and message are written twice, at the top level and inside data.
    const int status = accepted ? 200 : 400;
    boost::json::object result;
    result["currentBalance"] = balance;
    boost::json::object data;
    data["status"] = status;
    data["message"] = message;
    data["result"] = std::move(result);
    boost::json::object reply;
    reply["status"] = status;
    reply["message"] = message;
    reply["data"] = std::move(data);
    return reply;
}

// Accepted with message "ok" and balance 50, this gives
// 42["OnBetsPlaced",{"status":200,"message":"ok","data":{"status":200,"message":"ok","result":{"currentBalance":50}}}].
std::string GamePayloads::BetReplyFrame(bool accepted, const std::string& message, int64_t balance)
{
    const char* status = accepted ? "200" : "400";
    // The message is the only text, so the only part that needs escaping.
    const std::string text = boost::json::serialize(boost::json::string_view(message));
    std::string frame;
    // The escaped message appears twice, hence the factor of two. The reserve is only a hint; the
    // string still grows when it needs more.
    frame.reserve(96 + 2 * text.size());
    // Boost.JSON writes keys in insertion order, so the order here must follow BetReply: status,
    // message, data, and inside data status, message, result. A key changed in one must be changed
    // in the other.
    frame += R"(42["OnBetsPlaced",{"status":)";
    frame += status;
    frame += R"(,"message":)";
    frame += text;
    frame += R"(,"data":{"status":)";
    frame += status;
    frame += R"(,"message":)";
    frame += text;
    frame += R"(,"result":{"currentBalance":)";
    frame += std::to_string(balance);
    frame += "}}}]";
    return frame;
}

boost::json::object GamePayloads::ResultEntry(const SettledBet& bet) const
{
    boost::json::object user;
    user["name"] = bet.name;
    // The player id is a number in this entry, while BoardEntry sends it as text under the same
    // key.
    user["uId"] = bet.playerId;
    user["id"] = bet.userKey;
    user["profile_pic"] = PictureUrl(bet.picture);
    boost::json::object entry;
    entry["userId"] = bet.userKey;
    entry["bat"] = bet.bat;
    entry["win"] = bet.win;
    entry["balance"] = std::to_string(bet.balance);
    entry["user"] = std::move(user);
    return entry;
}

std::string GamePayloads::ResultFrames::For(int64_t playerId) const
{
    const auto found = extra.find(playerId);
    if (found == extra.end())
        return shared;
    std::string frame;
    frame.reserve(shared.size() + found->second.size() + 1);
    // The entry goes in just before the closing bracket of userIds: [A,B] with C becomes [A,B,C].
    // With an empty head there is nothing to separate, so [] becomes [C] without a comma.
    frame.append(shared, 0, insertAt);
    if (!headEmpty)
        frame += ',';
    frame += found->second;
    frame.append(shared, insertAt, std::string::npos);
    return frame;
}

GamePayloads::ResultFrames GamePayloads::ResultFramesOf(std::string_view event, const ResultInput& input,
                                                        size_t head) const
{
    ResultInput top = input;
    // The head is cut to the number of bets, so resize never adds default entries. The order of
    // input.bets decides who is in it.
    top.bets.resize(std::min(head, input.bets.size()));
    const boost::json::object root = Result(top);
    ResultFrames frames;
    frames.shared = SocketProtocol::EventFrame(event, root);
    frames.headEmpty = top.bets.empty();
    // The serialisation is deterministic, so the list's text is found as is.
    const std::string list = "\"userIds\":" + boost::json::serialize(root.at("userIds"));
    // The list text ends with its bracket, so its start plus its length minus one is the bracket's
    // position: found at 40 with 12 characters, insertAt is 51. Quotes inside names are escaped,
    // so a name cannot match the key searched for.
    frames.insertAt = frames.shared.find(list) + list.size() - 1;
    // Entries after the head are encoded one by one. emplace keeps the first entry when a player
    // id occurs twice.
    for (size_t i = top.bets.size(); i < input.bets.size(); ++i)
        frames.extra.emplace(input.bets[i].playerId, boost::json::serialize(ResultEntry(input.bets[i])));
    return frames;
}

boost::json::object GamePayloads::Result(const ResultInput& input) const
{
    boost::json::array players;
    players.reserve(input.bets.size());
    for (const auto& bet : input.bets)
        players.push_back(ResultEntry(bet));
    boost::json::object root;
    root["RoundCount"] = input.round;
    root["playerId"] = "";
    root["userIds"] = std::move(players);
    root["winNo"] = input.winNo;
    root["previousWin_single"] = IntArray(input.history);
    root["winPoint"] = WinPoint(input.winNo);
    // The seed's key is left out altogether when there is no seed to reveal.
    if (!input.serverSeed.empty())
        root["serverSeed"] = input.serverSeed;
    return root;
}

boost::json::object GamePayloads::WinAmount(int64_t amount)
{
    boost::json::object win;
    win["amount"] = amount;
    return win;
}

boost::json::object GamePayloads::BoardEntry(const BoardRow& row) const
{
    boost::json::object entry;
    entry["amount"] = row.amount;
    entry["userId"] = row.userKey;
    entry["profile_pic"] = PictureUrl(row.picture);
    entry["name"] = row.name;
    entry["uId"] = std::to_string(row.playerId);
    return entry;
}

boost::json::object GamePayloads::TopWinners(const std::optional<BoardRow>& weekly,
                                             const std::optional<BoardRow>& daily) const
{
    boost::json::object top;
    // A default row stands in for an absent winner, so the entry still has all its keys. Its
    // player id would be sent as a number in text form, which is why uId is blanked below.
    top["weekly"] = BoardEntry(weekly.value_or(BoardRow{}));
    top["daily"] = BoardEntry(daily.value_or(BoardRow{}));
    if (!weekly)
        top["weekly"].as_object()["uId"] = "";
    if (!daily)
        top["daily"].as_object()["uId"] = "";
    return top;
}

boost::json::object GamePayloads::Boards(const BoardsInput& input) const
{
    boost::json::array weekly;
    for (const auto& row : input.weekly)
        weekly.push_back(BoardEntry(row));
    boost::json::array daily;
    for (const auto& row : input.daily)
        daily.push_back(BoardEntry(row));

    boost::json::object userInfo;
    // Without a player the four keys are still sent, each as empty text.
    userInfo["userId"] = input.player ? input.player->userKey : std::string();
    userInfo["profile_pic"] = input.player ? PictureUrl(input.player->picture) : std::string();
    userInfo["name"] = input.player ? input.player->name : std::string();
    userInfo["uId"] = input.player ? std::to_string(input.player->id) : std::string();

    boost::json::object last = BoardEntry(input.lastWinner.value_or(BoardRow{}));
    if (!input.lastWinner)
        last["uId"] = "";
    boost::json::object lastWinner;
    lastWinner["prize"] = input.lastWinner ? input.prize : 0;
    // The winner's keys are laid beside prize in one flat object. BoardEntry makes no prize key,
    // so the value set above is not overwritten.
    for (auto& [key, value] : last)
        lastWinner[key] = value;

    boost::json::object boards;
    boards["weekly"] = std::move(weekly);
    boards["daily"] = std::move(daily);
    boards["userInfo"] = std::move(userInfo);
    boards["lastWinner"] = std::move(lastWinner);
    boards["weeklyAmount"] = input.weeklyAmount;
    boards["prize"] = input.prize;
    boards["currentTime"] = input.nowMs;
    boards["endTime"] = input.weekEndMs;
    // Time left in the week, held at zero once it is over: end 5000 and now 3200 give 1800, end
    // 5000 and now 6500 give 0.
    boards["time"] = std::max<int64_t>(0, input.weekEndMs - input.nowMs);
    return boards;
}

} // namespace Backend
