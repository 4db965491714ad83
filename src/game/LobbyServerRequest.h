#pragma once
// The lobby's watch on the game socket: when it starts it opens the lobby
// (unless the lobby is the scene it is in) and follows the connection. Its
// handlers run on the socket's network thread ("open"), so they only log and
// set the shared flag; they capture nothing of this component and may
// outlive it. They are made once for the run and subscribed once per socket,
// so a lobby loaded many times still logs each change once.

#include "game/Zorel_SocketHandler.h"

class LobbyServerRequest : public Zorel::ServerStuff::Zorel_SocketHandler {
public:
    // Shares the one connection flag of every lobby watch, since they all
    // follow the one socket.
    void Awake() override;
    // Opens the lobby scene and subscribes "open" and "disconnected".
    void Start() override;

    static constexpr std::string_view lobbySceneName = "MainScene";
};
