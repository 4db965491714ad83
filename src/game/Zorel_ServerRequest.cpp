#include "game/Zorel_ServerRequest.h"

#include "engine/base/Log.h"
#include "engine/core/Lifetime.h"
#include "engine/core/SceneManager.h"
#include "engine/json/Json.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/Zorel_ServerResponse.h"
#include "net/socket/Events.h"
#include "net/socket/GameRecords.h"
#include "state/PrefKeys.h"

namespace Zorel::ServerStuff {

using Zorel::Utility::Events;

void Zorel_ServerRequest::Awake()
{
    FindSocket();
    instance.Set(this);
}

void Zorel_ServerRequest::OnDestroy() { instance.ClearIf(this); }

void Zorel_ServerRequest::OnEnable() { onJoinGame += Engine::Bind(this, &Zorel_ServerRequest::JoinGame); }

void Zorel_ServerRequest::OnDisable() { onJoinGame -= Engine::Bind(this, &Zorel_ServerRequest::JoinGame); }

namespace {

// The socket whose first open has been seen. Every later open of it is a
// reopen; a socket that dies takes its mark with it.
Engine::WeakRef<SocketIO::SocketIOComponent>& OpenedBefore()
{
    static Engine::WeakRef<SocketIO::SocketIOComponent> socket;
    return socket;
}

} // namespace

void Zorel_ServerRequest::Update()
{
    auto* live = socket.Get();
    if (live == nullptr || !live->MyScoketDisconnected.exchange(false))
        return;
    if (OpenedBefore().Get() != live) {
        // The first open of the run: the launch screen has just fetched the
        // balance and this screen is new, so rebuilding it would only flicker
        // and drop the registration sent while the link was still opening.
        // Registering now joins the running round from here.
        OpenedBefore() = live;
        Engine::Log::Line("Zorel_ServerRequest: first connection open; joining without a reload");
        if (!joinedOnOpenLink)
            JoinGame();
        return;
    }
    // Every reopen restarts the client from the launch screen, which
    // fetches the balance again and rebuilds the game screen; registering
    // now, before the reload takes effect, tells the server at once.
    StopAllCoroutines();
    if (auto* response = Zorel_ServerResponse::Instance.Get())
        response->removeSocketListener();
    else
        Engine::Log::Line("Zorel_ServerResponse.Instance is absent: game listeners not removed");
    Engine::SceneManager::LoadScene(0);
    JoinGame();
}

void Zorel_ServerRequest::JoinGame()
{
    Shared::Player player;
    player.playerId = Engine::PlayerPrefs::GetString(PrefKeys::userId);
    player.balance = "1000";
    player.gameId = Engine::PlayerPrefs::GetString(PrefKeys::GameId);
    player.userId = player.playerId;
    const auto* live = socket.Get();
    joinedOnOpenLink =
        live != nullptr && live->socket() != nullptr && live->socket()->ReadyState() == Engine::WebSocket::State::Open;
    if (live != nullptr && !joinedOnOpenLink) {
        // A registration on a link that is not open is lost; every open of
        // the link registers the player (see Update), so it waits for that.
        Engine::Log::Line("RegisterPlayer waits for the connection to open");
        return;
    }
    EmitToServer("RegisterPlayer", Engine::Json::ToValue(player));
}

void Zorel_ServerRequest::LeaveRoom() { EmitToServer(Events::onleaveRoom); }

void Zorel_ServerRequest::OnTest() { EmitToServer(Events::OnTest); }

void Zorel_ServerRequest::OnHistoryRecordGame() { EmitToServer(Events::OnHistoryRecord); }

} // namespace Zorel::ServerStuff
