/*
 * Turns the socket's round events into stored records. Awake loads the kept state before Start
 * binds the handlers, so events add to what was stored. A round start or join snapshot sets
 * currentRound and files the draw commitment, and an accepted bet reply turns the stored chips
 * into a layout. A result then uses both, checking the draw against its commitment and writing the
 * player's own round. The handlers that notify save their changes first, so a listener reads
 * finished records.
 */
#include "game/Zorel_RoundRecorder.h"

#include <algorithm>
#include <array>

#include "engine/base/Log.h"
#include "engine/base/Values.h"
#include "engine/json/Json.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/Zorel_UiHandler.h"
#include "net/socket/Events.h"
#include "net/socket/GameRecords.h"
#include "state/PrefKeys.h"

namespace Zorel::Gameplay {

using Engine::Log;
using Engine::PlayerPrefs;
using SocketIO::SocketIOEvent;
using Zorel::Utility::Events;

namespace {

// A whole number at `key` of an object payload, or none.
std::optional<int64_t> WholeAt(const boost::json::value& payload, std::string_view key)
{
    const auto* object = payload.if_object();
    const auto* value = object ? object->if_contains(key) : nullptr;
    // Only a signed 64-bit integer counts: text, a fraction such as 5.0 or a number above the
    // int64 range gives none, just like a missing key.
    if (value == nullptr || !value->is_int64())
        return std::nullopt;
    return value->get_int64();
}

// A list of whole numbers at `key` (other entries skipped).
std::vector<int> WholesAt(const boost::json::value& payload, std::string_view key)
{
    std::vector<int> values;
    const auto* object = payload.if_object();
    const auto* value = object ? object->if_contains(key) : nullptr;
    const auto* array = value ? value->if_array() : nullptr;
    if (array == nullptr)
        return values;
    // One value is pushed per entry, so positions in the list hold: [3, "x", 5000] becomes {3, -1,
    // 1000}. Dropping an entry instead would shift its neighbours onto the wrong rounds.
    for (const auto& entry : *array) {
        // Out-of-range values stay out of range (-1), so the models drop them.
        values.push_back(entry.is_int64() ? static_cast<int>(std::clamp<int64_t>(entry.get_int64(), -1, 1000)) : -1);
    }
    return values;
}

std::string CurrentGame() { return PlayerPrefs::GetString(PrefKeys::GameId); }
std::string CurrentUser() { return PlayerPrefs::GetString(PrefKeys::userId); }

// The preference's JSON object, or an empty one.
boost::json::object StoredObject(std::string_view key)
{
    // Missing or broken text gives an empty object, so the next save starts the preference afresh
    // instead of failing.
    auto parsed = Engine::Json::Parse(PlayerPrefs::GetString(key));
    if (parsed && parsed->is_object())
        return parsed->as_object();
    return {};
}

} // namespace

void Zorel_RoundRecorder::Awake()
{
    FindSocket();
    Instance.Set(this);
    Load();
}

void Zorel_RoundRecorder::Start() { Subscribe(true); }

void Zorel_RoundRecorder::OnDestroy()
{
    Subscribe(false);
    Instance.ClearIf(this);
}

void Zorel_RoundRecorder::Subscribe(bool on)
{
    // Without a live socket the flag stays as it is, so a later call can still do the work. The
    // flag also makes a second call with the same value do nothing, which keeps handlers from
    // being bound twice.
    auto* live = socket.Get();
    if (live == nullptr || subscribed == on)
        return;
    subscribed = on;
    const std::array<std::pair<std::string_view, void (Zorel_RoundRecorder::*)(const SocketIOEvent&)>, 5> handlers = {{
        {Events::OnTimerStart, &Zorel_RoundRecorder::OnRoundStart},
        {Events::OnCurrentTimer, &Zorel_RoundRecorder::OnJoinSnapshot},
        {Events::OnWinNo, &Zorel_RoundRecorder::OnResult},
        {Events::OnWinNoJungle, &Zorel_RoundRecorder::OnResult},
        {Events::OnBetsPlaced, &Zorel_RoundRecorder::OnBetsReply},
    }};
    // Off gets the same object and method pair that On got, and both go through this one table, so
    // an event added here is also removed when the screen goes.
    for (const auto& [event, method] : handlers) {
        if (on)
            live->On(std::string(event), Engine::Bind(this, method));
        else
            live->Off(std::string(event), Engine::Bind(this, method));
    }
}

// ---- Loading and saving ----------------------------------------------------------------

void Zorel_RoundRecorder::Load()
{
    draws.Load(PlayerPrefs::GetString(DrawChecksKey));
    // Only the statistics are split by game, so just the open game's entry is loaded; the other
    // stores are read whole.
    const auto perGame = StoredObject(StatisticsKey);
    if (const auto* mine = perGame.if_contains(CurrentGame()))
        statistics.Load(Engine::Json::Serialize(*mine));
    myRounds.Load(PlayerPrefs::GetString(MyRoundsKey));
    // A layout of another player or game, or one with no chips, is dropped from memory only. Its
    // stored text stays until the next accepted reply overwrites it.
    accepted = Engine::Json::Read<AcceptedBets>(PlayerPrefs::GetString(AcceptedBetsKey), Engine::Json::ReadMode::Plain);
    // The player and the game stay the same for the life of the screen.
    if (accepted && (accepted->userId != CurrentUser() || accepted->gameId != CurrentGame() ||
                     MyRounds::Total(accepted->bets) <= 0))
        accepted.reset();
}

void Zorel_RoundRecorder::SaveDraws() const { PlayerPrefs::SetString(DrawChecksKey, draws.Save()); }

void Zorel_RoundRecorder::SaveStatistics() const
{
    // The whole object is read again and only this game's entry replaced, so the statistics of the
    // other games survive the write.
    auto perGame = StoredObject(StatisticsKey);
    perGame[CurrentGame()] = Engine::Json::Parse(statistics.Save()).value_or(boost::json::object{});
    PlayerPrefs::SetString(StatisticsKey, Engine::Json::Serialize(perGame));
}

void Zorel_RoundRecorder::SaveMyRounds() const { PlayerPrefs::SetString(MyRoundsKey, myRounds.Save()); }

const AcceptedBets* Zorel_RoundRecorder::LastAccepted() const { return accepted ? &*accepted : nullptr; }

// ---- Events ----------------------------------------------------------------------------------

void Zorel_RoundRecorder::OnRoundStart(const SocketIOEvent& e)
{
    // A server that does not number its round starts: the one after the
    // last result, when known.
    if (auto round = WholeAt(e.data, "RoundCount"))
        currentRound = *round;
    else
        currentRound = lastResultRound > 0 ? lastResultRound + 1 : 0;
    // After result 41 an unnumbered start becomes round 42. With no result yet it is 0, and Commit
    // then only lowers serverCommits.
    Commit(currentRound, e.data);
    onRecorded.Invoke();
}

void Zorel_RoundRecorder::OnJoinSnapshot(const SocketIOEvent& e)
{
    // Unlike a round start, a snapshot without a number leaves currentRound as it was. One that
    // names round 42 files its history as ending at 41; round 1 has no earlier round to file.
    if (auto round = WholeAt(e.data, "RoundCount"))
        currentRound = *round;
    Commit(currentRound, e.data);
    // The snapshot's history ends with the round before the one it names.
    if (currentRound > 1 && statistics.AddHistory(currentRound - 1, WholesAt(e.data, "previousWins")))
        SaveStatistics();
    onRecorded.Invoke();
    onJoined.Invoke();
}

void Zorel_RoundRecorder::OnResult(const SocketIOEvent& e)
{
    // Without a valid number there is no round to file anything under, so the handler leaves
    // before any record changes and neither onRecorded nor onResult is raised.
    const auto round = WholeAt(e.data, "RoundCount");
    if (!round || *round < 1) {
        Log::Line("Round tools: a result without a round number; not recorded");
        return;
    }
    lastResultRound = *round;
    // The clamp comes before the narrowing cast: 4294967299 would otherwise wrap to a believable
    // 3, while here it becomes 1000. A missing number becomes -1.
    const int winNo = static_cast<int>(std::clamp<int64_t>(WholeAt(e.data, "winNo").value_or(-1), -1, 1000));
    // Both calls have to run. The history call below stands left of the ||, so a change already
    // reported here cannot short-circuit it.
    bool changed = statistics.AddResult(*round, winNo);
    // The result's own history ends with this round.
    changed = statistics.AddHistory(*round, WholesAt(e.data, "previousWin_single")) || changed;
    if (changed)
        SaveStatistics();
    CheckDraw(*round, e.data);
    RecordMyRound(*round, e.data);
    onRecorded.Invoke();
    onResult.Invoke(*round);
}

void Zorel_RoundRecorder::OnBetsReply(const SocketIOEvent& e)
{
    const auto* object = e.data.if_object();
    const auto* data = object ? object->if_contains("data") : nullptr;
    // A missing or non-integer status is an empty optional, which compares unequal to 200, so it
    // counts as a refusal too.
    if (data == nullptr || WholeAt(*data, "status") != 200)
        return;
    // The stored keys hold what was just sent: the chips of this round, or
    // the restored ones with any added since.
    AcceptedBets layout{CurrentUser(), CurrentGame(), currentRound, std::vector<int64_t>(PrefKeys::ItemBets.size(), 0)};
    // Negative stored chips count as 0. The keys are read when the reply arrives, so if a result
    // has already zeroed them the total is 0 and the earlier layout stays.
    for (size_t item = 0; item < PrefKeys::ItemBets.size(); ++item)
        layout.bets[item] = std::max(0, PlayerPrefs::GetInt(PrefKeys::ItemBets[item]));
    // Every round sends its record, zeros included; only a real layout counts.
    if (MyRounds::Total(layout.bets) <= 0)
        return;
    // Written before the move below, which empties the layout's members.
    PlayerPrefs::SetString(AcceptedBetsKey, Engine::Json::Write(layout));
    accepted = std::move(layout);
}

void Zorel_RoundRecorder::Commit(int64_t round, const boost::json::value& payload)
{
    // Round 0 means the number is unknown, and a commitment cannot be filed without a round to
    // match its result against.
    if (round < 1) {
        serverCommits = false;
        return;
    }
    std::string note;
    serverCommits = draws.Commit(CurrentGame(), round, payload, &note);
    if (!note.empty())
        Log::Line("Draw check: " + note);
    if (serverCommits)
        SaveDraws();
}

void Zorel_RoundRecorder::CheckDraw(int64_t round, const boost::json::value& result)
{
    // No check comes back when there is nothing to report for this round; the store is then left
    // unwritten.
    const auto check = draws.Reveal(CurrentGame(), round, result);
    if (!check)
        return;
    SaveDraws();
    Log::Line("Draw check: round " + std::to_string(round) +
              (DrawVerifier::IsVerified(*check) ? " verified: " : " NOT VERIFIED: ") + check->reason);
}

void Zorel_RoundRecorder::RecordMyRound(int64_t round, const boost::json::value& result)
{
    const std::string userId = CurrentUser();
    const auto record = Engine::Json::Read<Root>(result, Engine::Json::ReadMode::Plain);
    const UserId* entry = nullptr;
    if (record) {
        auto it = std::find_if(record->userIds.begin(), record->userIds.end(),
                               [&](const UserId& u) { return u.userId == userId; });
        entry = it == record->userIds.end() ? nullptr : &*it;
    }
    // The layout counts if it was accepted for this round, or for round 0, when the number was not
    // yet known. One from round 41 is ignored for result 42, even though the rebet can still use
    // it.
    const AcceptedBets* layout = LastAccepted();
    if (layout != nullptr && layout->round != round && layout->round != 0)
        layout = nullptr;
    // A round the player had no bet in is not one of theirs.
    if (!layout && (entry == nullptr || entry->bat <= 0))
        return;

    MyRound mine;
    mine.userId = userId;
    mine.gameId = CurrentGame();
    mine.round = round;
    mine.winNo = record ? record->winNo : -1;
    if (layout)
        mine.bets = layout->bets;
    // The server's figure wins over the layout's own total. With a layout of 20 and 30 chips and
    // no entry in the list, the round is kept as a bet of 50 with a win of 0.
    mine.totalBet = entry != nullptr ? entry->bat : MyRounds::Total(mine.bets);
    mine.win = entry != nullptr ? entry->win : 0;
    if (auto balance = entry != nullptr ? Engine::ParseDouble(entry->balance) : std::nullopt) {
        mine.balanceAfter = *balance;
        mine.balanceKnown = true;
    } else if (auto* table = Zorel::UI::Zorel_UiHandler::Instance.Get()) {
        // A server that lists only winners: the balance after the bet reply.
        mine.balanceAfter = table->balance;
        mine.balanceKnown = true;
    }
    myRounds.Add(std::move(mine));
    SaveMyRounds();
}

} // namespace Zorel::Gameplay
