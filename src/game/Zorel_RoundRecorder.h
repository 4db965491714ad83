#pragma once
// What the player tools remember of the rounds, taken from the events the
// server already sends: the draw checks (DrawVerifier), the statistics of
// the results (RoundStatistics, per game) and the player's own rounds
// (MyRounds), plus the last layout the server accepted, which the rebet
// repeats. Everything is kept in the preference store, so it survives the
// reloads of the game screen (every reconnect) and restarts.
//
// It listens on the surviving socket beside the request/response layer,
// changes nothing the round play reads, and removes its handlers when the
// screen goes. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/InstanceSlot.h"
#include "engine/core/Notification.h"
#include "game/DrawVerifier.h"
#include "game/MyRounds.h"
#include "game/RoundStatistics.h"
#include "game/Zorel_SocketHandler.h"

namespace Zorel::Gameplay {

class Zorel_RoundRecorder : public Zorel::ServerStuff::Zorel_SocketHandler {
public:
    // Preference keys, each a JSON text.
    static constexpr std::string_view DrawChecksKey = "DrawChecks";
    // One entry per game id: {"4": {...}, "5": {...}}.
    static constexpr std::string_view StatisticsKey = "RoundStatistics";
    static constexpr std::string_view MyRoundsKey = "MyRounds";
    static constexpr std::string_view AcceptedBetsKey = "LastAcceptedBets";

    static inline Engine::InstanceSlot<Zorel_RoundRecorder> Instance{"Zorel_RoundRecorder"};

    // Raised after each handled event, once what it brought is recorded.
    Engine::Action<> onRecorded;
    // Raised for each result (with its round), after onRecorded.
    Engine::Action<int64_t> onResult;
    // Raised for each join snapshot, after onRecorded.
    Engine::Action<> onJoined;

    // Registers Instance and loads what was kept.
    void Awake() override;
    // Subscribes to the round events on the socket.
    void Start() override;
    // Unsubscribes and clears Instance.
    void OnDestroy() override;

    // ---- What the panels read (valid until the next event).
    const DrawVerifier& Draws() const { return draws; }
    // The statistics of the game now open ("GameId").
    const RoundStatistics& Statistics() const { return statistics; }
    const MyRounds& Rounds() const { return myRounds; }
    // The last layout the server accepted from this player in this game, or
    // null. Valid until the next event.
    const AcceptedBets* LastAccepted() const;
    // The round the server last said is open or next (0 before any).
    int64_t CurrentRound() const { return currentRound; }
    // The newest round whose result arrived (0 before any).
    int64_t LastResultRound() const { return lastResultRound; }
    // Whether the last round start or snapshot carried a draw commitment.
    bool ServerCommits() const { return serverCommits; }

    // ---- Socket handlers (the events' payloads as the server sent them).
    void OnRoundStart(const SocketIO::SocketIOEvent& e);
    void OnJoinSnapshot(const SocketIO::SocketIOEvent& e);
    void OnResult(const SocketIO::SocketIOEvent& e);
    void OnBetsReply(const SocketIO::SocketIOEvent& e);

private:
    void Subscribe(bool on);
    void Commit(int64_t round, const boost::json::value& payload);
    void CheckDraw(int64_t round, const boost::json::value& result);
    void RecordMyRound(int64_t round, const boost::json::value& result);
    void Load();
    void SaveDraws() const;
    void SaveStatistics() const;
    void SaveMyRounds() const;

    DrawVerifier draws;
    RoundStatistics statistics;
    MyRounds myRounds;
    // The stored "LastAcceptedBets", read once: the tools' buttons ask
    // every frame.
    std::optional<AcceptedBets> accepted;
    int64_t currentRound = 0;
    int64_t lastResultRound = 0;
    bool serverCommits = false;
    bool subscribed = false;
};

} // namespace Zorel::Gameplay
