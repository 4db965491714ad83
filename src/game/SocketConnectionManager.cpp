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
    if (ws == nullptr || ws->ReadyState() == Engine::WebSocket::State::Open || !isConnected)
        return;
    // The socket leaves Open before its close notification runs: whichever
    // of the two reports the loss first logs it, the other stays quiet.
    std::lock_guard lock(reportMutex);
    if (!isConnected)
        return;
    Engine::Log::Line("Socket disconnected.");
    lossLogged = true;
    isConnected = false;
}

void SocketConnectionManager::OnDestroy() { ShutDown(); }

void SocketConnectionManager::Connect()
{
    // The previous socket is closed before it is replaced, so an attempt
    // never leaves a connection open behind it.
    ShutDown();
    {
        // The previous socket is gone with its notifications: a loss the
        // main thread logged for it is settled.
        std::lock_guard lock(reportMutex);
        lossLogged = false;
    }
    ws = std::make_unique<Engine::WebSocket>(url);
    ws->SetOnOpen([this] { ReportOpen(); });
    ws->SetOnClose([this](uint16_t, const std::string&) { ReportClose(); });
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

void SocketConnectionManager::ReportOpen()
{
    std::lock_guard lock(reportMutex);
    Engine::Log::Line("Socket connected.");
    isConnected = true;
}

void SocketConnectionManager::ReportClose()
{
    std::lock_guard lock(reportMutex);
    // A failed attempt is reported too: its socket closes without opening.
    if (!lossLogged)
        Engine::Log::Line("Socket disconnected.");
    lossLogged = false;
    isConnected = false;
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
