#pragma once
// The game screen's requests to the game server: registering the player,
// and restarting the client through the launch screen whenever the socket
// reopens (its first open joins without a restart). Main thread only.

#include "engine/core/InstanceSlot.h"
#include "engine/core/Notification.h"
#include "game/Zorel_SocketHandler.h"

namespace Zorel::ServerStuff {

class Zorel_ServerRequest : public Zorel_SocketHandler {
public:
    static inline Engine::InstanceSlot<Zorel_ServerRequest> instance{"Zorel_ServerRequest"};
    // Invoking registers the player again (JoinGame of the enabled request).
    static inline Engine::Action<> onJoinGame;

    // Finds the socket and registers instance.
    void Awake() override;
    void OnDestroy() override;
    // JoinGame joins onJoinGame while enabled.
    void OnEnable() override;
    void OnDisable() override;
    // Consumes the socket's reopened flag. The socket's first open registers
    // the player on this screen; every later open unsubscribes, reloads
    // through the launch screen and registers again.
    void Update() override;

    // Emits "RegisterPlayer" with the stored player and game.
    void JoinGame();
    // Emits "onleaveRoom" with no payload.
    void LeaveRoom();
    // Emits "test" with no payload.
    void OnTest();
    // Emits "OnHistoryRecord" with no payload.
    void OnHistoryRecordGame();

private:
    // The last JoinGame went out on an open link (so the first open needs no
    // second registration).
    bool joinedOnOpenLink = false;
};

} // namespace Zorel::ServerStuff
