#pragma once
// Keeps a separate plain WebSocket open to a configured address: it connects
// on the first frame and, every 5 seconds, connects again when the device is
// online and the link is down. Nothing is sent on this connection and its
// messages are not read; it reports nothing to the rest of the client.
//
// The WebSocket's connect blocks until its handshake ends, so each attempt
// runs on a short-lived connect thread; the open and close notifications
// arrive on the WebSocket's receive thread and only log and set isConnected.
// Everything else runs on the main thread.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/Component.h"
#include "engine/net/WebSocket.h"

class SocketConnectionManager : public Engine::Component {
public:
    // The WebSocket address (a setting).
    std::string url;
    // The current WebSocket; replaced (the previous one closed first) by
    // every new attempt.
    std::unique_ptr<Engine::WebSocket> ws;
    // The link is up as last reported. Any thread; a change is made only
    // after its log line, so whoever sees it also finds the line.
    std::atomic<bool> isConnected{false};

    static constexpr double reconnectCheckSeconds = 5.0;

    ~SocketConnectionManager() override;

    // Connects, then starts the reconnect watch.
    void Start() override;
    // Notices a link that died without a close notification.
    void Update() override;
    // Closes a live link and waits for the connect thread.
    void OnDestroy() override;

    // Closes the previous WebSocket, makes a new one for url and starts an
    // asynchronous connect.
    void Connect();
    // Routine: every 5 s, reconnects when online, down and not connecting.
    Engine::Routine CheckConnection();

private:
    void ShutDown();

    // Logs a link report, then publishes it.
    void ReportOpen();
    void ReportClose();

    std::thread connector;
    // Orders the reports of the receive thread and the main thread, so that
    // a loss both of them see is logged once.
    std::mutex reportMutex;
    // The main thread logged the current socket's loss before its close
    // notification came. Guarded by reportMutex.
    bool lossLogged = false;
    // True from the start of a connect thread until its attempt has ended.
    std::atomic<bool> attemptRunning{false};
};
