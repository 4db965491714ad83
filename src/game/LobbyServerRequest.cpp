#include "game/LobbyServerRequest.h"

#include "engine/base/Log.h"
#include "engine/core/SceneManager.h"

void LobbyServerRequest::Start()
{
    Engine::Log::Line("LobbyServerRequest");
    Engine::SceneManager::LoadScene("MainScene");
    auto* live = socket.Get();
    if (live == nullptr) {
        Engine::Log::Line("LobbyServerRequest: no socket set; connection not followed");
        return;
    }
    live->On("open", [flag = isConnected](const SocketIO::SocketIOEvent&) {
        Engine::Log::Line("connected");
        *flag = true;
    });
    live->On("disconnected", [flag = isConnected](const SocketIO::SocketIOEvent&) {
        Engine::Log::Line("disconnected");
        *flag = false;
    });
}
