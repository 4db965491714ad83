/*
 * Runs the betting rounds of two rooms and answers the players connected to them. A timeline in
 * each room decides when a step is due; Pump takes due steps and turns them into announcements, a
 * draw, settlement and the next round, while OnEvent handles what clients send. Bets go through
 * the bet writer, whose answers gather in one list and leave in batches. Each room's mutex guards
 * its timeline, seed and history, and a separate mutex guards the connection maps. These locks are
 * not recursive, so state is copied out under them and most sending and storage work follows after
 * they are released.
 */
#include "backend/GameHub.h"

#include <chrono>
#include <limits>

#include <boost/json/array.hpp>

#include "backend/Calendar.h"
#include "backend/RequestFields.h"
#include "backend/SocketProtocol.h"
#include "backend/Validation.h"
#include "engine/base/Log.h"

namespace Backend {

namespace {

// The client's history strip has nine slots.
constexpr int kHistoryLength = 9;
// The result's winner list: the first ten for everyone, and each player's
// own entry for it. The client shows three and looks for its own; the
// whole list to every connection would grow with the square of the room.
constexpr size_t kResultHead = 10;
// The most rows asked of the weekly and of the daily board for one winnerList answer.
constexpr int kBoardSize = 50;
// A round is never shorter than this, so a step loop always ends.
constexpr auto kShortestBetting = std::chrono::milliseconds(100);

// The bet record's keys, indexed by win number 0..7.
constexpr std::array<const char*, kItemCount> kTotalKeys = {
    "carrot_total_bets", "papaya_total_bets", "cabbage_total_bets", "tomato_total_bets",
    "roll_total_bets",   "hotdog_total_bets", "pizza_total_bets",   "chicken_total_bets",
};

// Corrects durations before a timeline is built from them: a betting time of 0 becomes 100 ms, and
// a negative drawing or showing time becomes zero.
RoundDurations Bounded(RoundDurations durations)
{
    // The explicit template type converts the milliseconds constant, since std::max needs both
    // arguments to be of one type.
    durations.betting = std::max<SteadyDuration>(durations.betting, kShortestBetting);
    durations.drawing = std::max<SteadyDuration>(durations.drawing, SteadyDuration::zero());
    durations.showing = std::max<SteadyDuration>(durations.showing, SteadyDuration::zero());
    return durations;
}

// Drops the fraction: 15.9 seconds gives 15, and the shortest betting time of 100 ms gives 0.
int SecondsOf(SteadyDuration duration)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(duration).count());
}

} // namespace

// The reply list and its mutex are declared before the bet writer, so they exist before its
// callback can use them. An empty clock argument selects the real clock.
GameHub::GameHub(Database& database_, GameHubOptions options_, SteadyClock steady_, WallClock wall_)
    : players(database_), rounds(database_), bets(database_, 1000, [this] { SendBetReplies(); }),
      options(std::move(options_)), payloads(options.pictureBase),
      steady(steady_ ? std::move(steady_) : SteadyClock(RealSteadyNow)),
      wall(wall_ ? std::move(wall_) : WallClock(RealWallMs))
{
    options.durations = Bounded(options.durations);
    const std::array<std::array<const char*, 3>, 2> names = {
        {{"4", "OnWinNo", "topWinner"}, {"5", "OnWinNoJungle", "topWinnerJungle"}}};
    // One reading serves both rooms, so their first rounds begin at the same instant.
    const SteadyTime now = steady();
    for (size_t i = 0; i < rooms.size(); ++i) {
        Room& room = rooms[i];
        room.gameId = names[i][0];
        room.resultEvent = names[i][1];
        room.topWinnerEvent = names[i][2];
        // If the last stored round is 41, the room opens at 42.
        const int64_t round = rounds.LastRound(room.gameId) + 1;
        room.timeline.emplace(options.durations, round, now);
        // Each room derives its own seeds: the game id is part of them.
        room.seeds.emplace(options.seed, room.gameId);
        // The seed is ready before the first client can register, so even the first snapshot can
        // carry its commitment.
        room.seed = room.seeds->For(round);
        room.history = rounds.History(room.gameId, kHistoryLength);
        rounds.SaveRoundStarted(room.gameId, round);
    }
}

GameHub::~GameHub() { Stop(); }

void GameHub::Attach(GameOutput& output_) { output = &output_; }

// A second call does nothing, and neither does a call after Stop, because the stopping flag is
// never cleared. The bet writer starts first, so it is running when the first round step flushes
// it.
void GameHub::Start()
{
    std::lock_guard lock(threadMutex);
    if (thread.joinable() || stopping)
        return;
    bets.Start();
    thread = std::thread([this] { RunRounds(); });
}

void GameHub::Stop()
{
    {
        // The flag changes under the mutex the round thread waits with. Otherwise the thread could
        // test the flag, miss the notification and sleep on until the next step.
        std::lock_guard lock(threadMutex);
        stopping = true;
    }
    wake.notify_all();
    // Joined without the mutex: the round thread takes it again after each step, so holding it
    // here would deadlock.
    if (thread.joinable())
        thread.join();
    // Stopped last, because a round step still finishing may flush the bet writer.
    bets.Stop();
}

void GameHub::RunRounds()
{
    std::unique_lock lock(threadMutex);
    while (!stopping) {
        // The condition asks for NextStep again at each wake-up, so a spurious wake-up goes back
        // to waiting. A wait that ends early by timeout does no harm, since Pump runs only steps
        // that are due.
        wake.wait_until(lock, NextStep(), [this] { return stopping || steady() >= NextStep(); });
        if (stopping)
            break;
        // Released while the step runs, so Stop can set its flag without waiting for storage or
        // sending.
        lock.unlock();
        // An exception leaving the thread's function would end the process; caught here, it is
        // logged and the rounds go on.
        try {
            Pump();
        } catch (const std::exception& e) {
            Engine::Log::Line(std::string("game: round step failed: ") + e.what());
        }
        lock.lock();
    }
}

void GameHub::Pump()
{
    // Keeps two callers from running steps at once, which would let a room's announcements mix.
    std::lock_guard pump(pumpMutex);
    // Both rooms are measured against this one instant, so time spent on a slow step does not make
    // more steps due within the same call.
    const SteadyTime now = steady();
    for (size_t i = 0; i < rooms.size(); ++i) {
        // One whole cycle at most per call, whatever the durations.
        for (int steps = 0; steps < 3; ++steps) {
            std::optional<RoundStep> step;
            int64_t round = 0;
            {
                // The step and its round number are read together. The lock ends before Step,
                // since starting and finishing a round lock the same mutex.
                std::lock_guard lock(rooms[i].mutex);
                step = rooms[i].timeline->Advance(now);
                // Read after advancing, so for NextRound it is the number of the new round: when
                // round 42's pause ends, StartRound gets 43.
                round = rooms[i].timeline->Round();
            }
            if (!step)
                break;
            Step(i, *step, round);
        }
    }
}

// The earliest phase end among the rooms: with ends at 12 s and 15 s it returns 12 s. Each room is
// locked in turn, so the caller must hold no room's mutex.
SteadyTime GameHub::NextStep() const
{
    SteadyTime next = SteadyTime::max();
    for (const Room& room : rooms) {
        std::lock_guard lock(room.mutex);
        next = std::min(next, room.timeline->PhaseEnd());
    }
    return next;
}

int64_t GameHub::Round(const std::string& gameId) const
{
    // Game ids are set in the constructor and never change, so they are compared without the lock;
    // only the timeline needs it.
    for (const Room& room : rooms) {
        if (room.gameId == gameId) {
            std::lock_guard lock(room.mutex);
            return room.timeline->Round();
        }
    }
    return 0;
}

// Credentials go together with the bindings, so no later use of a connection id can inherit
// either.
void GameHub::DropConnections()
{
    std::lock_guard lock(linksMutex);
    links.clear();
    credentialed.clear();
}

// ---- Sending -------------------------------------------------------------------

GameHub::Room* GameHub::RoomOf(std::string_view gameId)
{
    for (Room& room : rooms) {
        if (room.gameId == gameId)
            return &room;
    }
    return nullptr;
}

// Returns a copy, so the caller can go on using it after the lock is released, even if the
// connection closes meanwhile.
std::optional<GameHub::Binding> GameHub::BindingOf(uint64_t link) const
{
    std::lock_guard lock(linksMutex);
    auto it = links.find(link);
    if (it == links.end())
        return std::nullopt;
    return it->second;
}

std::vector<uint64_t> GameHub::Members(size_t room, bool playersOnly) const
{
    std::vector<uint64_t> members;
    std::lock_guard lock(linksMutex);
    // Room for every connection is an upper bound, which avoids reallocating while the lock is
    // held.
    members.reserve(links.size());
    for (const auto& [link, binding] : links) {
        if (binding.room == room && (!playersOnly || binding.playerId != 0))
            members.push_back(link);
    }
    return members;
}

void GameHub::Emit(uint64_t link, std::string_view event, const boost::json::object& payload)
{
    if (output)
        output->Send(link, MakeFrame(SocketProtocol::EventFrame(event, payload)));
}

void GameHub::EmitToRoom(size_t room, std::string_view event, const boost::json::object& payload)
{
    if (!output)
        return;
    // Spectators are included. The list is a snapshot, and the output drops frames for connections
    // that have closed since.
    const auto members = Members(room);
    if (!members.empty())
        output->SendToMany(members, MakeFrame(SocketProtocol::EventFrame(event, payload)));
}

// Splits the room between one shared frame and personal ones. With 200 connections, 20 of them
// bound to different players in the extra list, 180 share a frame and 20 get their own. A player
// with two connections gets a personal frame on both.
void GameHub::SendResult(size_t room, const GamePayloads::ResultFrames& frames)
{
    if (!output)
        return;
    std::vector<uint64_t> shared;
    std::vector<std::pair<uint64_t, int64_t>> beyondHead;
    {
        std::lock_guard lock(linksMutex);
        for (const auto& [link, binding] : links) {
            if (binding.room != room)
                continue;
            if (binding.playerId != 0 && frames.extra.count(binding.playerId))
                beyondHead.emplace_back(link, binding.playerId);
            else
                shared.push_back(link);
        }
    }
    // Personal frames are built after the lock is released, so encoding them does not hold up
    // connections that join or leave.
    std::vector<std::pair<uint64_t, Frame>> own;
    own.reserve(beyondHead.size());
    for (const auto& [link, playerId] : beyondHead)
        own.emplace_back(link, MakeFrame(frames.For(playerId)));
    if (!shared.empty())
        output->SendToMany(shared, MakeFrame(frames.shared));
    if (!own.empty())
        output->SendEach(std::move(own));
}

// ---- Rounds --------------------------------------------------------------------

void GameHub::Step(size_t room, RoundStep step, int64_t round)
{
    switch (step) {
    case RoundStep::TimeUp: {
        boost::json::object timeUp;
        timeUp["RoundCount"] = round;
        EmitToRoom(room, "OnTimeUp", timeUp);
        return;
    }
    case RoundStep::Result: return FinishRound(room, round);
    case RoundStep::NextRound: return StartRound(room, round);
    }
}

// Returns a reference into the room, valid only while the lock is held and until the seed is
// replaced.
const RoundSeed& GameHub::SeedLocked(Room& room, int64_t round)
{
    // Normally the seed is already there: finishing round 42 prepares the one for 43, which
    // StartRound then finds. It is made here when that did not happen.
    if (room.seed.round != round)
        room.seed = room.seeds->For(round);
    return room.seed;
}

void GameHub::StartRound(size_t room, int64_t round)
{
    rounds.SaveRoundStarted(rooms[room].gameId, round);
    // Copied out under the lock, so the announcement is encoded and sent without it.
    std::string commitment;
    {
        std::lock_guard lock(rooms[room].mutex);
        commitment = SeedLocked(rooms[room], round).commitment;
    }
    EmitToRoom(room, "OnTimerStart", GamePayloads::RoundStart(round, SecondsOf(options.durations.betting), commitment));
}

// The order matters: draw, store the waiting bets, settle, then send the result. Today's wins and
// the top winners are read after settlement so that they include this round.
void GameHub::FinishRound(size_t room, int64_t round)
{
    Room& r = rooms[room];
    ResultInput result;
    result.round = round;
    {
        std::lock_guard lock(r.mutex);
        const RoundSeed& seed = SeedLocked(r, round);
        result.winNo = DrawTable::DrawOf(seed.seed, round);
        // The draw and this copy must both come before the room's seed is replaced below, because
        // the reference would then show the next round's seed.
        result.serverSeed = seed.seed;
        // The next round's commitment exists before its betting opens.
        r.seed = r.seeds->For(round + 1);
    }
    // Only the result is altered, not the room's own seed. A changed seed differs in its last
    // character; a changed outcome moves up by one, the highest wrapping to 0, and is also the one
    // settled and added to the history.
    if (options.tamper == DrawTamper::Seed)
        result.serverSeed.back() = result.serverSeed.back() == '0' ? '1' : '0';
    else if (options.tamper == DrawTamper::Result)
        result.winNo = (result.winNo + 1) % kOutcomeCount;
    // One reading for settlement and all the boards, so they agree on the day and week even if
    // midnight passes while this runs.
    const int64_t nowMs = wall();
    // The round stopped taking bets when it moved to its result (under the
    // room's lock); the ones taken before are stored before it is settled.
    bets.Flush();
    auto settled = rounds.Settle(r.gameId, round, result.winNo, nowMs);
    if (!settled)
        Engine::Log::Line("game: round " + std::to_string(round) + " of game " + r.gameId +
                          " could not be settled; its bets stay open and are refunded at the next start");
    // An unsettled round still shows its outcome, with no bets in it, and the game goes on.
    result.bets = settled ? std::move(*settled) : std::vector<SettledBet>{};
    {
        // With nine outcomes stored, the new one makes ten and the oldest is dropped. The result
        // takes its copy after that, so it includes the current round.
        std::lock_guard lock(r.mutex);
        r.history.push_back(result.winNo);
        if (r.history.size() > static_cast<size_t>(kHistoryLength))
            r.history.erase(r.history.begin());
        result.history = r.history;
    }
    SendResult(room, payloads.ResultFramesOf(r.resultEvent, result, kResultHead));

    // One lookup for the whole room instead of one for each connection.
    const auto todayWins = rounds.WinsByPlayer(r.gameId, Period::Day, nowMs);
    std::vector<std::pair<uint64_t, int64_t>> amounts;
    {
        std::lock_guard lock(linksMutex);
        for (const auto& [link, binding] : links) {
            if (binding.room != room || binding.playerId == 0)
                continue;
            // A player without an entry is sent 0, so the displayed amount is still refreshed.
            auto it = todayWins.find(binding.playerId);
            amounts.emplace_back(link, it == todayWins.end() ? 0 : it->second);
        }
    }
    for (const auto& [link, amount] : amounts)
        Emit(link, "userWinAmount", GamePayloads::WinAmount(amount));

    // One row is enough, as only the leader is sent; an empty board gives no leader.
    auto weekly = rounds.Board(r.gameId, Period::Week, nowMs, 1);
    auto daily = rounds.Board(r.gameId, Period::Day, nowMs, 1);
    EmitToRoom(room, r.topWinnerEvent,
               payloads.TopWinners(weekly.empty() ? std::nullopt : std::optional<BoardRow>(weekly.front()),
                                   daily.empty() ? std::nullopt : std::optional<BoardRow>(daily.front())));
}

// ---- Client events -------------------------------------------------------------

void GameHub::OnEvent(uint64_t link, const SocketEvent& event)
{
    // Names are matched exactly, including their uneven capitals.
    if (event.name == "RegisterPlayer")
        return OnRegister(link, event);
    if (event.name == "OnBetsPlaced")
        return OnBets(link, event);
    if (event.name == "winnerList")
        return OnWinnerList(link, event);
    if (event.name == "onleaveRoom")
        return OnLeave(link);
    if (event.name == "OnHistoryRecord")
        return OnHistory(link);
    // "test" and anything else: nothing to do but say so.
    Engine::Log::Line("game: connection " + std::to_string(link) + " sent \"" + Validation::Printable(event.name) +
                      "\", which the server does not handle");
}

// Unlike leaving a room, closing also forgets the credential.
void GameHub::OnClosed(uint64_t link)
{
    std::lock_guard lock(linksMutex);
    links.erase(link);
    credentialed.erase(link);
}

// Without a credential the connection is let in but nothing is recorded, and CredentialRefusal
// later turns that absence into watching only. A refused credential is not recorded either.
std::string GameHub::Admit(uint64_t link, std::string_view credential)
{
    if (!options.credentials || credential.empty())
        return {};
    auto verdict = options.credentials->Verify(credential, wall());
    if (verdict.check != CredentialCheck::Valid)
        return std::string("the player credential is ") + SocketCredentials::Describe(verdict.check);
    std::lock_guard lock(linksMutex);
    credentialed[link] = Credential{std::move(verdict.userId), verdict.expiresAtMs};
    return {};
}

// Takes the connections' mutex itself, so callers must not hold it.
std::string GameHub::CredentialRefusal(uint64_t link, const std::string& userId) const
{
    if (!options.credentials)
        return {};
    std::lock_guard lock(linksMutex);
    auto it = credentialed.find(link);
    if (it == credentialed.end())
        return "This connection carries no player credential: it may watch the game, not bet";
    if (it->second.userId != userId)
        return "This connection's credential is for another player: it may watch the game, not bet";
    // The expiry instant itself counts as expired: with an expiry of 5000, a bet at 4999 passes
    // and one at 5000 is refused.
    if (wall() >= it->second.expiresAtMs)
        return "Your game session has expired: start the game again to bet";
    return {};
}

void GameHub::OnRegister(uint64_t link, const SocketEvent& event)
{
    RequestFields fields(event.payload);
    auto userId = fields.Text("userId", 64);
    auto gameId = fields.Text("gameId", 8);
    // The order of the tests matters: the user id is looked into only once the fields are known to
    // be good.
    if (!event.hasPayload || !fields.Ok() || userId->empty()) {
        Engine::Log::Line("game: RegisterPlayer refused: " +
                          (fields.Ok() ? std::string("userId is empty") : fields.Problem()));
        return;
    }
    Room* room = RoomOf(*gameId);
    if (!room) {
        Engine::Log::Line("game: RegisterPlayer refused: no game " + Validation::Printable(*gameId));
        return;
    }
    // The distance from the start of the array is the room's index, which bindings store instead
    // of a pointer.
    const auto index = static_cast<size_t>(room - rooms.data());
    // Refused as a player, the connection still watches the room it asked for.
    const std::string refusal = CredentialRefusal(link, *userId);
    // The player is looked up only when nothing refuses it. An unknown user id is not an error: it
    // gives player id 0, a spectator.
    const auto player = refusal.empty() ? players.ByKey(*userId) : std::nullopt;
    if (!refusal.empty()) {
        Engine::Log::Line("game: connection " + std::to_string(link) + " registered as " +
                          Validation::Printable(*userId) + " watches only: " + refusal);
        boost::json::object refused;
        refused["status"] = 403;
        refused["message"] = refusal;
        refused["userId"] = *userId;
        Emit(link, "RegisterPlayer", refused);
    }
    {
        // Bound before the snapshot is read, so a round step falling in between reaches this
        // connection too. Registering again replaces the binding, which is how a connection
        // changes rooms.
        std::lock_guard lock(linksMutex);
        links[link] = Binding{index, player ? player->id : 0, *userId};
    }
    SnapshotInput snapshot;
    {
        std::lock_guard lock(room->mutex);
        const RoundTimeline& timeline = *room->timeline;
        // Once the result is out, the round that counts is the next one:
        // the client stores the result's round + 1 to recognise it.
        snapshot.round = timeline.Phase() == RoundPhase::Showing ? timeline.Round() + 1 : timeline.Round();
        snapshot.secondsLeft = timeline.BettingSecondsLeft(steady());
        snapshot.history = room->history;
        // If the stored seed belongs to another round, the hash stays unset, so a client never
        // gets a commitment for the wrong round.
        if (room->seed.round == snapshot.round)
            snapshot.serverSeedHash = room->seed.commitment;
    }
    // Read after the room's lock is released, so storage does not hold up bets or round steps.
    // Spectators keep the snapshot's default amounts.
    if (player) {
        snapshot.balance = player->balance;
        snapshot.todayWin = rounds.WinsOf(room->gameId, player->id, Period::Day, wall());
    }
    Emit(link, "OnCurrentTimer", payloads.Snapshot(snapshot));
}

void GameHub::RefuseBets(uint64_t link, int64_t playerId, const std::string& message)
{
    if (playerId == 0) {
        // No balance to read and no bets of its own waiting: answered at once.
        if (output)
            output->Send(link, MakeFrame(GamePayloads::BetReplyFrame(false, message, 0)));
        return;
    }
    // The balance shown with a refusal is read by the bet writer, in order
    // with the player's bets, and never on the socket's threads.
    bets.Refuse(playerId, message, [this, link](const BetOutcome& outcome) { ReplyToBet(link, outcome); });
}

// Checks the binding, the fields, the player, the credential and the game before taking the room's
// lock, so malformed or misdirected bets never hold up the room.
void GameHub::OnBets(uint64_t link, const SocketEvent& event)
{
    const auto binding = BindingOf(link);
    if (!binding)
        return RefuseBets(link, 0, "Join the game as a player before betting");
    // Being a spectator can come from a refused credential or from an unknown user id; the first
    // has its own message, the second gets the general one.
    if (binding->playerId == 0) {
        const std::string refusal = CredentialRefusal(link, binding->userKey);
        return RefuseBets(link, 0, refusal.empty() ? "Join the game as a player before betting" : refusal);
    }
    RequestFields fields(event.payload);
    auto userId = fields.Text("userId", 64);
    auto gameId = fields.Text("gameID", 8);
    ItemTotals totals{};
    // Each total must be a whole number from 0 to 2147483647. The fallback 0 only fills the slot
    // of a field that gave no value; the check below decides whether the bet goes on.
    for (size_t item = 0; item < totals.size(); ++item)
        totals[item] = fields.Whole(kTotalKeys[item], 0, std::numeric_limits<int32_t>::max()).value_or(0);
    if (!event.hasPayload || !fields.Ok())
        return RefuseBets(link, binding->playerId, "Invalid bets: " + (fields.Ok() ? "no bets" : fields.Problem()));
    if (*userId != binding->userKey)
        return RefuseBets(link, binding->playerId, "These bets are not for this player");
    // Asked again for each bet, because a credential that was valid at registration may have
    // expired since.
    if (const std::string refusal = CredentialRefusal(link, binding->userKey); !refusal.empty())
        return RefuseBets(link, binding->playerId, refusal);
    // The room comes from the binding; the game id in the message is only compared with it.
    Room& room = rooms[binding->room];
    if (*gameId != room.gameId)
        return RefuseBets(link, binding->playerId, "These bets are not for this game");

    // The close is judged by when the bet's frame arrived, not by when it
    // is handled here. Under the room's lock: the result step takes it too
    // before it settles, so a bet is either queued for its round before the
    // round is settled (which waits for the queue) or refused, never left
    // behind.
    const SteadyTime arrived = event.arrived.value_or(steady());
    std::unique_lock lock(room.mutex);
    if (!room.timeline->TakesBetArrivedAt(arrived)) {
        // Released first because a refusal needs nothing from the room, and the bet writer may
        // answer it on this very thread.
        lock.unlock();
        return RefuseBets(link, binding->playerId, "Betting is closed for this round");
    }
    // Still under the room's lock, so the round number stored with the bet is the one whose
    // betting time was just checked.
    bets.Place(PlacedBet{room.gameId, room.timeline->Round(), binding->playerId, totals, wall()},
               [this, link](const BetOutcome& outcome) { ReplyToBet(link, outcome); });
}

// Only collects the answer. It can run while OnBets holds a room's lock, so it must not take one
// itself.
void GameHub::ReplyToBet(uint64_t link, const BetOutcome& outcome)
{
    Frame frame = MakeFrame(GamePayloads::BetReplyFrame(outcome.accepted, outcome.message, outcome.balance));
    std::lock_guard lock(repliesMutex);
    replies.emplace_back(link, std::move(frame));
}

void GameHub::SendBetReplies()
{
    // Handed over under the lock: whoever takes answers hands them over
    // before anyone takes later ones, so a connection's answers keep their
    // order (the transport only queues them).
    std::lock_guard lock(repliesMutex);
    // Without an output the answers stay in the list rather than being discarded.
    if (!output || replies.empty())
        return;
    std::vector<std::pair<uint64_t, Frame>> ready;
    // The swap empties the shared list in one move, so no answer is sent twice.
    ready.swap(replies);
    output->SendEach(std::move(ready));
}

void GameHub::OnWinnerList(uint64_t link, const SocketEvent& event)
{
    // The boards are returned as an acknowledgement, which needs the id the client sent.
    if (!event.ackId) {
        Engine::Log::Line("game: winnerList without an acknowledgement id; nothing to answer");
        return;
    }
    const auto binding = BindingOf(link);
    // A connection not bound to a room is answered from the first one, game "4".
    const Room& room = rooms[binding ? binding->room : 0];
    std::string userKey = binding ? binding->userKey : std::string();
    RequestFields fields(event.payload);
    auto asked = fields.Text("userId", 64, true);
    // A user id named in the request takes precedence over the bound player; if it is missing,
    // empty or malformed, the bound one stays.
    if (fields.Ok() && !asked->empty())
        userKey = *asked;

    // Shared by the boards, the player's amount and the week's end, so the answer cannot straddle
    // two weeks.
    const int64_t nowMs = wall();
    BoardsInput boards;
    boards.weekly = rounds.Board(room.gameId, Period::Week, nowMs, kBoardSize);
    boards.daily = rounds.Board(room.gameId, Period::Day, nowMs, kBoardSize);
    auto last = rounds.Board(room.gameId, Period::Week, nowMs, 1, 1);
    if (!last.empty())
        boards.lastWinner = last.front();
    // An unknown user leaves the player unset, and the weekly amount is then not looked up.
    if (!userKey.empty())
        boards.player = players.ByKey(userKey);
    if (boards.player)
        boards.weeklyAmount = rounds.WinsOf(room.gameId, boards.player->id, Period::Week, nowMs);
    boards.prize = options.weeklyPrize;
    boards.nowMs = nowMs;
    boards.weekEndMs = Calendar::WeekEndMs(nowMs);
    if (output)
        output->Send(link, MakeFrame(SocketProtocol::AckFrame(*event.ackId, payloads.Boards(boards))));
}

void GameHub::OnLeave(uint64_t link)
{
    {
        // Only the binding goes. The credential stays, so the same connection can register again,
        // and the farewell still arrives because it is addressed by connection id.
        std::lock_guard lock(linksMutex);
        links.erase(link);
    }
    boost::json::object left;
    left["message"] = "You left the game";
    Emit(link, "onleaveRoom", left);
}

void GameHub::OnHistory(uint64_t link)
{
    const auto binding = BindingOf(link);
    // Works before registration too, with the first room's history.
    const Room& room = rooms[binding ? binding->room : 0];
    boost::json::array history;
    {
        // The outcomes are copied under the lock and sent after it, oldest first as they are
        // stored.
        std::lock_guard lock(room.mutex);
        for (int winNo : room.history)
            history.emplace_back(winNo);
    }
    boost::json::object record;
    record["previousWins"] = std::move(history);
    Emit(link, "OnHistoryRecord", record);
}

} // namespace Backend
