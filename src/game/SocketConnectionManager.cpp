#include "game/SocketConnectionManager.h"

#include <chrono>
#include <exception>

#include "engine/base/Log.h"
#include "engine/host/HostBridge.h"

SocketConnectionManager::~SocketConnectionManager() { ShutDown(); }

void SocketConnectionManager::Start()
{
    Connect();
    StartCoroutine(CheckConnection());
}

void SocketConnectionManager::Update()
{
    if (ws == nullptr || ws->ReadyState() == Engine::WebSocket::State::Open)
        return;
    // One line per loss: the close notification usually said it already.
    if (isConnected.exchange(false))
        Engine::Log::Line("Socket disconnected.");
}

void SocketConnectionManager::OnDestroy() { ShutDown(); }

void SocketConnectionManager::Connect()
{
    // The previous socket is closed before it is replaced, so an attempt
    // never leaves a connection open behind it.
    ShutDown();
    ws = std::make_unique<Engine::WebSocket>(url);
    ws->SetOnOpen([this] {
        isConnected = true;
        Engine::Log::Line("Socket connected.");
    });
    ws->SetOnClose([this](uint16_t, const std::string&) {
        isConnected = false;
        Engine::Log::Line("Socket disconnected.");
    });
    attemptRunning = true;
    connector = std::thread([this, socket = ws.get()] {
        try {
            static_cast<void>(socket->Connect());
        } catch (const std::exception& e) {
            Engine::Log::Line(std::string("SocketConnectionManager: connect failed: ") + e.what());
        } catch (...) {
            Engine::Log::Line("SocketConnectionManager: connect failed");
        }
        attemptRunning = false;
    });
}

Engine::Routine SocketConnectionManager::CheckConnection()
{
    for (;;) {
        co_await Engine::WaitForSeconds(reconnectCheckSeconds);
        // An attempt still in its handshake is left to finish.
        const bool connecting = ws != nullptr && ws->ReadyState() == Engine::WebSocket::State::Connecting;
        if (!Engine::HostBridge::Current()->IsReachable() || isConnected || connecting)
            continue;
        Engine::Log::Line("Internet connection available. Attempting to reconnect...");
        Connect();
    }
}

void SocketConnectionManager::ShutDown()
{
    // Close aborts a connect in progress but does nothing before the connect
    // thread has begun it, so it is repeated until the attempt has ended;
    // the WebSocket may be destroyed only once no thread is inside Connect.
    while (attemptRunning) {
        if (ws != nullptr)
            ws->Close();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (connector.joinable())
        connector.join();
    if (ws != nullptr)
        ws->Close();
    ws.reset();
}
