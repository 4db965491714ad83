#pragma once
// The game: one room per game id ("4" and "5"), each running endless
// rounds (betting, time-up, draw, result, pause), the players bound to
// connections, their bets and payouts, and the leaderboards. With
// credentials, a connection plays only as the player its credential names;
// without one it may watch a room, never bet. It takes
// client events from the transport (GameInput) and sends through a
// GameOutput. Rounds move on a thread of its own (Start), or by hand
// through Pump() with injected clocks, so tests never wait for time.
//
// Sections: options · lifecycle · GameInput · state for tests · private.

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "backend/BetWriter.h"
#include "backend/Clocks.h"
#include "backend/Database.h"
#include "backend/DrawTable.h"
#include "backend/GameInput.h"
#include "backend/GameOutput.h"
#include "backend/GamePayloads.h"
#include "backend/PlayerStore.h"
#include "backend/RoundSeeds.h"
#include "backend/RoundStore.h"
#include "backend/RoundTimeline.h"
#include "backend/SocketCredentials.h"

namespace Backend {

struct GameHubOptions {
    RoundDurations durations;
    // Reproducible draws; random when absent.
    std::optional<uint64_t> seed;
    // Prefix of picture addresses ("https://127.0.0.1:P/pictures/").
    std::string pictureBase;
    int64_t weeklyPrize = 100000;
    // Tests of the client's draw check only: reveal a wrong seed or result.
    DrawTamper tamper = DrawTamper::None;
    // Checks the credential each connection opens with. None: credentials
    // are off and a connection plays as whoever its registration names
    // (development only). Must outlive the hub.
    const SocketCredentials* credentials = nullptr;
};

class GameHub final : public GameInput {
public:
    // Opens both rooms at the round after the last stored one, betting
    // from now. Clocks default to the real ones.
    GameHub(Database& database, GameHubOptions options, SteadyClock steady = {}, WallClock wall = {});
    ~GameHub() override;
    GameHub(const GameHub&) = delete;
    GameHub& operator=(const GameHub&) = delete;

    // Where frames go; set once, before the first event or round step.
    void Attach(GameOutput& output);
    // Runs the round steps on the hub's own thread, and stores bets on the
    // bet writer's, until Stop(). Once. Before it, bets are stored at once
    // on the caller's thread (tests).
    void Start();
    // Ends the round thread, then stores and answers the bets queued;
    // idempotent. A round in progress stays open (its bets are refunded at
    // the next start).
    void Stop();
    // Runs every round step due at the steady clock's now, in order. For a
    // hub that was not started (tests); one caller at a time.
    void Pump();
    // Forgets every connection (after the transport has stopped).
    void DropConnections();

    // Refuses a forged, damaged or expired credential; a valid one binds the
    // connection to its player, none lets it watch.
    std::string Admit(uint64_t link, std::string_view credential) override;
    void OnEvent(uint64_t link, const SocketEvent& event) override;
    void OnClosed(uint64_t link) override;

    // The current round of `gameId` ("4" or "5"), 0 for another id.
    int64_t Round(const std::string& gameId) const;
    // When the next round step of any room is due.
    SteadyTime NextStep() const;

private:
    struct Room {
        std::string gameId;
        const char* resultEvent = "";
        const char* topWinnerEvent = "";
        mutable std::mutex mutex;
        std::optional<RoundTimeline> timeline;
        std::optional<RoundSeeds> seeds;
        // The seed of the round now open, or of the next one once the
        // result is out (so a player joining in the pause gets its
        // commitment too).
        RoundSeed seed;
        std::vector<int> history;
    };
    struct Binding {
        size_t room = 0;
        // 0 for a spectator: a user id that is not a player may watch, not bet.
        int64_t playerId = 0;
        std::string userKey;
    };
    // The player a connection's credential names.
    struct Credential {
        std::string userId;
        int64_t expiresAtMs = 0;
    };

    Room* RoomOf(std::string_view gameId);
    std::optional<Binding> BindingOf(uint64_t link) const;
    std::vector<uint64_t> Members(size_t room, bool playersOnly = false) const;
    void Emit(uint64_t link, std::string_view event, const boost::json::object& payload);
    void EmitToRoom(size_t room, std::string_view event, const boost::json::object& payload);
    void SendResult(size_t room, const GamePayloads::ResultFrames& frames);

    void OnRegister(uint64_t link, const SocketEvent& event);
    void OnBets(uint64_t link, const SocketEvent& event);
    void OnWinnerList(uint64_t link, const SocketEvent& event);
    void OnLeave(uint64_t link);
    void OnHistory(uint64_t link);
    void RefuseBets(uint64_t link, int64_t playerId, const std::string& message);
    // Why `link` may not act as `userId`; empty when it may.
    std::string CredentialRefusal(uint64_t link, const std::string& userId) const;
    // A bet's answer, collected and handed to the transport with the rest
    // of its batch (the bet writer's thread, or the caller's before Start).
    void ReplyToBet(uint64_t link, const BetOutcome& outcome);
    void SendBetReplies();

    void Step(size_t room, RoundStep step, int64_t round);
    // The seed of `round` in `room`, made when missing. Under the room's lock.
    static const RoundSeed& SeedLocked(Room& room, int64_t round);
    void StartRound(size_t room, int64_t round);
    void FinishRound(size_t room, int64_t round);
    void RunRounds();

    PlayerStore players;
    RoundStore rounds;
    std::mutex repliesMutex;
    std::vector<std::pair<uint64_t, Frame>> replies;
    BetWriter bets;
    GameHubOptions options;
    GamePayloads payloads;
    SteadyClock steady;
    WallClock wall;
    GameOutput* output = nullptr;

    std::array<Room, 2> rooms;
    mutable std::mutex linksMutex;
    std::unordered_map<uint64_t, Binding> links;
    std::unordered_map<uint64_t, Credential> credentialed;

    std::mutex pumpMutex;
    std::mutex threadMutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;
};

} // namespace Backend
