#pragma once
// The game screen's requests to the game server: registering the player,
// and restarting the client through the launch screen whenever the socket
// reopens. Main thread only.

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
    // Consumes the socket's reopened flag: unsubscribe, reload through the
    // launch screen and register again.
    void Update() override;

    // Emits "RegisterPlayer" with the stored player and game.
    void JoinGame();
    // Emits "onleaveRoom" with no payload.
    void LeaveRoom();
    // Emits "test" with no payload.
    void OnTest();
    // Emits "OnHistoryRecord" with no payload.
    void OnHistoryRecordGame();
};

} // namespace Zorel::ServerStuff
