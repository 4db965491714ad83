#pragma once
// The game screen's answers from the game server: subscribes to the
// server's events and hands each to the round-play component that handles
// it (timer, betting table, result handler, winners bar).
//
// Lifetimes. The socket outlives the screen, and the subscriptions that
// removeSocketListener leaves ("OnGameStart", "RegisterPlayer",
// "userDailyWin") stay on it and keep running after a reload. They are made
// once for the run and subscribed once per socket, so each such event runs
// its handler once however many reloads came before. Those three need
// nothing of their object: they reach the live screen through the
// class-wide instances (an absent one is logged and the event skipped).
// The rest are bound to this component and are skipped once it
// died. "open" arrives on the socket's network thread and only logs.

#include "engine/core/InstanceSlot.h"
#include "game/Zorel_SocketHandler.h"
#include "net/socket/GameRecords.h"

namespace Zorel::ServerStuff {

class Zorel_ServerRequest;

class Zorel_ServerResponse : public Zorel_SocketHandler {
public:
    using RootWin = Zorel_ServerResponse_RootWin;
    using EventCallback = SocketIO::SocketIOComponent::EventCallback;

    static inline Engine::InstanceSlot<Zorel_ServerResponse> Instance{"Zorel_ServerResponse"};

    // The scene's request component (set by the scene).
    Zorel_ServerRequest* serverRequest = nullptr;

    // Finds the socket and registers Instance.
    void Awake() override;
    void OnDestroy() override;
    // Subscribes "open", registers the player, then subscribes the rest.
    void Start() override;

    // Subscribes the server's events, in the order of the event table.
    void addSocketListener();
    // Removes the subscriptions of a screen that goes away, except
    // "OnGameStart", "RegisterPlayer" and "userDailyWin".
    void removeSocketListener();

    // ---- Handlers, one per event.
    // Network thread: logs the payload only.
    void OnConnected(const SocketIO::SocketIOEvent& e);
    // Unsubscribes and closes the application.
    void OnDisconnected(const SocketIO::SocketIOEvent& e);
    void OnGameStart(const SocketIO::SocketIOEvent& e);
    void OnRegisterPlayer(const SocketIO::SocketIOEvent& e);
    void OnHistoryRecord(const SocketIO::SocketIOEvent& e);
    // A betting period starts, as long as the server's `gametimer` says.
    void OnTimerStart(const SocketIO::SocketIOEvent& e);
    void OnTimerUp(const SocketIO::SocketIOEvent& e);
    // The join snapshot: betting table, then timer, then the history strip.
    void OnCurrentTimer(const SocketIO::SocketIOEvent& e);
    void OnWinNo(const SocketIO::SocketIOEvent& e);
    void OnWinNoJungle(const SocketIO::SocketIOEvent& e);
    void OnBetsPlaced(const SocketIO::SocketIOEvent& e);
    void OnuserWinAmount(const SocketIO::SocketIOEvent& e);
    // The top-winner bar, only while game "4" (resp. "5") is played.
    void OntopWinner(const SocketIO::SocketIOEvent& e);
    void OntopWinnerJungle(const SocketIO::SocketIOEvent& e);
    void OnwinnerList(const SocketIO::SocketIOEvent& e);

    // The betting seconds of a round whose start does not say.
    static constexpr int defaultRoundSeconds = 30;
    // What the round-start handlers do, for a betting period of `seconds`;
    // needs no handler object.
    static void StartRound(int seconds = defaultRoundSeconds);
    // The betting seconds a round start announces in `gametimer`: a whole
    // number from 1 to 600, else 30 (logged).
    static int RoundSeconds(const boost::json::value& payload);

private:
    EventCallback Handler(void (Zorel_ServerResponse::*method)(const SocketIO::SocketIOEvent&));
    static void ShowResult(std::string_view prefix, const SocketIO::SocketIOEvent& e);
    static void ShowTopWinners(std::string_view gameId, const SocketIO::SocketIOEvent& e);

    // Made once, so that Off finds the same callback that On added.
    EventCallback connectedCallback;
};

} // namespace Zorel::ServerStuff
