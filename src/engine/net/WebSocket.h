#pragma once
// A WebSocket client for ws:// and wss:// URLs.
//
// Each client owns one I/O thread, its "receive thread": the connection, every
// read and write and all four notifications happen there. Callers on other
// threads only post work to it, so Send never waits for the peer. Connect
// blocks its caller until the opening handshake has ended or failed, which
// suits a dedicated reconnect thread. After a close the same client can be
// connected again.
//
// wss:// certificates are always verified: against the system store plus the
// process-wide extra CA file, with the server's host name (or IP address)
// checked and SNI set.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class WebSocket {
public:
    enum class State : uint8_t { Connecting, Open, Closing, Closed };

    using OpenHandler = std::function<void()>;
    using MessageHandler = std::function<void(const std::string& text)>;
    using ErrorHandler = std::function<void(const std::string& message)>;
    using CloseHandler = std::function<void(uint16_t code, const std::string& reason)>;

    struct Timeouts {
        // Resolve, TCP connect, TLS and WebSocket handshakes together.
        std::chrono::milliseconds handshake{30'000};
        // From Close() until the socket is shut even if the peer never
        // answers the closing handshake (a stalled peer must not keep a
        // quitting client waiting).
        std::chrono::milliseconds close{5'000};
    };

    // Builds a client for `url`, used unchanged (path and query included),
    // offering `subprotocols` (none when empty). Starts the receive thread;
    // connects nothing. A URL that cannot be used fails at Connect.
    explicit WebSocket(std::string url, std::vector<std::string> subprotocols = {});
    // Aborts any connection at once (no notification is raised from here on)
    // and joins the receive thread. Must not run on the receive thread, nor
    // while another thread is inside Connect.
    ~WebSocket();
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    // Notification handlers, raised on the receive thread. Set or cleared
    // (nullptr) from any thread; a notification already running finishes
    // with the handler it started with. An exception thrown by a handler is
    // caught and logged. OnError is followed by OnClose; a failed Connect
    // raises both, code 1006.
    void SetOnOpen(OpenHandler handler);
    void SetOnMessage(MessageHandler handler);
    void SetOnError(ErrorHandler handler);
    void SetOnClose(CloseHandler handler);

    // Opens the connection; blocks until the handshake succeeded (OnOpen has
    // then run) or failed (OnError and OnClose have run). Returns false with
    // `error` set on failure, or at once when the client is not Closed or
    // when called on the receive thread. Any thread.
    bool Connect(std::string* error = nullptr);

    // Starts opening the connection and returns at once; OnOpen, or OnError
    // and OnClose, follow on the receive thread. False (with `error`) when
    // Connect would refuse. For callers on a frame loop, which must not
    // wait for the network. Any thread.
    bool ConnectAsync(std::string* error = nullptr);

    // Whether Connect may open the link; true at construction. Set false, it
    // aborts a Connect in progress and makes later ones fail at once until
    // it is set true again; an open link is left alone (see Close). This
    // lets an owner stop its reconnecting thread without racing a Connect
    // that thread is about to begin. Any thread.
    void AllowConnect(bool allowed);

    // Starts the closing handshake after the messages already queued are
    // written; aborts a Connect in progress. Returns at once; OnClose follows
    // on the receive thread. Does nothing when Closed or Closing. Any thread.
    void Close();

    // Queues one text frame. Returns false (with `error`) when the client is
    // not Open; a message queued just before the link drops is lost. Never
    // waits for the network. Any thread; frames keep the order of the calls
    // of each thread.
    bool Send(std::string text, std::string* error = nullptr);

    // Connecting while Connect runs, Open after the handshake, Closing after
    // Close, Closed before the first Connect and once OnClose is due.
    State ReadyState() const;

    const std::string& Url() const;

    // Applies to the next Connect. Any thread.
    void SetTimeouts(Timeouts timeouts);

    // Extra trusted CA certificate file (PEM) for every wss:// connection of
    // the process, in addition to the system store; empty for none. The
    // HTTP client is configured with the same file. Applies to the next
    // Connect. Any thread.
    static void SetExtraCaFile(std::string path);
    static std::string ExtraCaFile();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Engine
