/*
 * Keeps one connection flag and one pair of event handlers in function-local statics, shared by
 * the whole run, and ties them to the current socket. Awake hands the component the shared flag;
 * Start loads the lobby scene where needed, finds a socket and subscribes the handlers unless that
 * same socket already carries them.
 */
#include "game/LobbyServerRequest.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/core/Lifetime.h"
#include "engine/core/SceneManager.h"

namespace {

using EventCallback = SocketIO::SocketIOComponent::EventCallback;

const std::shared_ptr<std::atomic<bool>>& LinkFlag()
{
    static const auto flag = std::make_shared<std::atomic<bool>>(false);
    return flag;
}

struct LinkHandlers {
    // Each handler captures its own copy of the shared pointer, so the flag lives as long as the
    // handler does.
    EventCallback opened{[flag = LinkFlag()](const SocketIO::SocketIOEvent&) {
        Engine::Log::Line("connected");
        *flag = true;
    }};
    EventCallback closed{[flag = LinkFlag()](const SocketIO::SocketIOEvent&) {
        Engine::Log::Line("disconnected");
        *flag = false;
    }};
};

const LinkHandlers& Handlers()
{
    static const LinkHandlers handlers;
    return handlers;
}

// The socket the handlers are on; they stay there until it dies.
Engine::WeakRef<SocketIO::SocketIOComponent>& SubscribedOn()
{
    static Engine::WeakRef<SocketIO::SocketIOComponent> socket;
    return socket;
}

} // namespace

void LobbyServerRequest::Awake() { isConnected = LinkFlag(); }

void LobbyServerRequest::Start()
{
    Engine::Log::Line("LobbyServerRequest");
    // In the lobby itself, loading the lobby again would rebuild it (and this
    // watch) on every frame for ever.
    if (Engine::SceneManager::GetActiveScene().name != lobbySceneName)
        Engine::SceneManager::LoadScene(lobbySceneName);
    if (!socket)
        socket = SocketIO::SocketIOComponent::Instance.Get();
    auto* live = socket.Get();
    if (live == nullptr) {
        Engine::Log::Line("LobbyServerRequest: no socket set; connection not followed");
        return;
    }
    // A weak reference to a dead socket gives null, which cannot equal `live`, so a replacement
    // socket gets its own subscription.
    if (SubscribedOn().Get() == live)
        return;
    SubscribedOn() = live;
    live->On("open", Handlers().opened);
    live->On("disconnected", Handlers().closed);
}
