#pragma once
// The lobby's watch on the game socket: when it starts it opens the lobby
// and follows the connection. Its handlers run on the socket's network
// thread ("open"), so they only log and set the shared flag; they capture
// nothing of this component and may outlive it.

#include "game/Zorel_SocketHandler.h"

class LobbyServerRequest : public Zorel::ServerStuff::Zorel_SocketHandler {
public:
    // Opens the lobby scene and subscribes "open" and "disconnected".
    void Start() override;
};
