#pragma once
// SocketIOComponent: the client's one connection to the game server, a
// socket.io client (Engine.IO revision 3) over one WebSocket.
//
// Sections: settings · shared state · operations · lifecycle · internals.
//
// Threads. Every public function is for the main thread unless it says
// otherwise. Connect starts two threads of the component's own: the
// reconnect thread (reopens the WebSocket every `reconnectDelay` seconds
// while it is down) and the heartbeat thread (pings, closes the link when no
// pong has come within `pingTimeout` of the last answer). The WebSocket's receive thread decodes
// what arrives and only appends to two queues, each under its own lock,
// and wakes the frame loop (Engine::FrameWake) so the next frame starts at
// once; Update delivers them once per frame, events before
// acknowledgements: events for at most 4 ms of real time a frame (the rest
// in the next frames), and past 1,024 waiting events new ones are dropped
// with a log line, so a flood cannot stall the frames.
// The pseudo-events "open", "close" and "error" are delivered on the receive
// thread, so their callbacks must touch nothing but thread-safe state;
// "connect" and "disconnect" are delivered on the main thread.
// The subscriptions are guarded by a lock and each delivery calls the list
// as it was when the delivery began, so a callback may subscribe or
// unsubscribe (itself included) while it runs, and the receive thread never
// reads a list the main thread is changing.
// Nothing here waits on the network from the main thread: sends are handed
// to the WebSocket's own thread, and stopping wakes the threads.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <boost/json/value.hpp>

#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/Notification.h"
#include "engine/net/WebSocket.h"
#include "net/socket/Ack.h"
#include "net/socket/SocketIOEvent.h"

namespace Engine::Sio {
struct Packet;
} // namespace Engine::Sio

namespace SocketIO {

class SocketIOComponent final : public Engine::Component {
public:
    using EventCallback = Engine::Callback<const SocketIOEvent&>;
    using AckAction = Ack::Action;

    // ---- Settings (set by the scene before Awake).
    // The WebSocket URL, used unchanged; replaced in Awake by the preference
    // "socketurl".
    std::string url;
    // Connect on the first frame.
    bool autoConnect = true;
    // Seconds the reconnect loop pauses after each check, and the heartbeat
    // loop while the link is down.
    int reconnectDelay = 5;
    // Seconds after which an unanswered acknowledgement callback is dropped.
    float ackExpirationTime = 1800.0f;
    // Seconds from a pong to the next ping; cut to half of pingTimeout, so
    // that every ping leaves its pong time to come.
    float pingInterval = 25.0f;
    // The longest silence allowed: when no pong has come within this many
    // seconds of the last one (or of the link opening), the link is closed
    // and reopened. A silent server is therefore found within pingTimeout.
    float pingTimeout = 60.0f;
    // The clock the heartbeat measures silence and pauses on; null = the
    // monotonic system clock. Tests give a manual clock. Read in Awake.
    std::shared_ptr<const Engine::Clock> heartbeatClock;

    // ---- Shared state.
    // Raised on the receive thread each time the WebSocket opens; the game
    // consumes it with MyScoketDisconnected.exchange(false). Any thread.
    std::atomic<bool> MyScoketDisconnected{false};

    // The component in use; `Instance` is the same slot under the name the
    // game uses.
    static inline Engine::InstanceSlot<SocketIOComponent> instance{"SocketIOComponent"};
    static inline Engine::InstanceSlot<SocketIOComponent>& Instance = instance;
    // Invoking connects (closes) every enabled component.
    static inline Engine::Action<> SocketConnect;
    static inline Engine::Action<> SocketDisconnect;

    // ---- Operations.
    // Appends `callback` to the list of `ev`; the same callback may be added
    // more than once. Any thread.
    void On(const std::string& ev, EventCallback callback);
    // Removes the first callback equal to `callback` (same method on the
    // same object, or a copy of the same lambda callback) from the list of
    // `ev`, dropping the list when it empties. Silent when `ev` has no list;
    // logs "[SocketIO] Couldn't remove callback action for event: <ev>" when
    // the list does not hold it. Any thread.
    void Off(const std::string& ev, const EventCallback& callback);

    // Sends `ev` with no arguments.
    void Emit(const std::string& ev);
    // Sends `ev` expecting an acknowledgement: `action` runs on the main
    // thread with the answer's argument array, or is dropped unanswered
    // after ackExpirationTime. Ids start at 1 and are never reused.
    void Emit(const std::string& ev, AckAction action);
    // Sends `ev` with one argument, the JSON value `data`.
    void Emit(const std::string& ev, const boost::json::value& data);
    void Emit(const std::string& ev, const boost::json::value& data, AckAction action);
    // Sends `ev` with `jsonText` as its argument, unchanged. Text that is not
    // one JSON value would break the packet, so it is refused with a log
    // line and nothing is sent.
    void Emit(const std::string& ev, const std::string& jsonText, AckAction action);
    void Emit(const std::string& ev, const char* jsonText, AckAction action);

    // Sets `connected` and starts the reconnect and heartbeat threads. Does
    // nothing while already connected, and nothing but one log line and one
    // toast (the first time) when `url` asks for an Engine.IO revision
    // other than 3.
    void Connect();
    // Sends the Socket.IO disconnect packet, clears `connected`, and wakes
    // both threads, which close the WebSocket and end within milliseconds.
    void Close();
    // The intention to be connected (not the live link). Any thread.
    bool IsConnected() const { return connected.load(); }

    // The WebSocket (null on a duplicate component, which builds nothing).
    Engine::WebSocket* socket() const { return ws.get(); }
    // The Engine.IO session id of the last open packet; empty until then.
    // Any thread.
    std::string sid() const;

    // Detaches the four WebSocket handlers, then after 2 seconds loads the
    // scene at build position 0.
    void ReloadScene();

    // ---- Lifecycle.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    // Delivers queued events (for at most 4 ms), then acknowledgements;
    // refreshes the link state ("connect" / "disconnect"); expires at most
    // one acknowledgement.
    void Update() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;
    ~SocketIOComponent() override;

private:
    using Milliseconds = std::chrono::milliseconds;

    enum class ThreadState : uint8_t { Unstarted, Running, Sleeping, Stopped };

    // The settings as the threads use them, copied when they start so that
    // the main thread may change the fields meanwhile.
    struct Timing {
        Milliseconds reconnectDelay{0};
        // Seconds on the heartbeat's clock.
        double pingGap = 0.0;
        double pingTimeout = 0.0;
    };

    struct AckPacket {
        int64_t id = 0;
        boost::json::value arguments;
    };

    using CallbackList = std::vector<EventCallback>;

    // Sending.
    void EmitEvent(const std::string& ev, const std::string* dataText, AckAction* action);
    void SendPacket(const Engine::Sio::Packet& packet);

    // Threads.
    Timing CurrentTiming() const;
    void StopThreads();
    void RunReconnect(const std::stop_token& stop, Timing timing);
    void RunHeartbeat(const std::stop_token& stop, Timing timing);
    bool KeepRunning(const std::stop_token& stop) const;
    void Pause(const std::stop_token& stop, Milliseconds duration);
    // Heartbeat waits, on the heartbeat's clock: until `seconds` have passed
    // (or a stop), and until the pong came, the link went down or the
    // silence since the last answer reached `timeout`.
    void PulsePause(const std::stop_token& stop, double seconds);
    // The same until the heartbeat clock reads `until`.
    void PulsePauseUntil(const std::stop_token& stop, double until);
    void WaitForPong(const std::stop_token& stop, double timeout);
    double PulseNow() const;
    bool LinkUp() const;
    static const char* StateName(ThreadState state);

    // Receive thread.
    void AttachHandlers();
    void DetachHandlers();
    void OnSocketOpen();
    void OnSocketError();
    void OnSocketClose();
    void OnSocketMessage(const std::string& text);
    void OnMessagePacket(const Engine::Sio::Packet& packet);
    void OnPong();
    void StoreSid(std::string_view openJson);

    // Delivery.
    void Deliver(const SocketIOEvent& event) const;
    std::shared_ptr<const CallbackList> Subscribers(std::string_view ev) const;
    void DeliverQueuedEvents();
    void RunQueuedAcks();
    void RefreshLinkState();
    void ExpireOldestAck();

    void Shutdown();
    void RefuseRevision();
    static void EnsureMainThreadDispatcher();

    // Cross-thread flags.
    std::atomic<bool> connected{false};
    std::atomic<bool> wsConnected{false};
    std::atomic<bool> thPinging{false};
    std::atomic<bool> thPong{false};
    // When the server last showed it is there (link open or pong), on the
    // heartbeat's clock; written on the receive thread.
    std::atomic<double> lastAnswerAt{0.0};
    // The heartbeat's clock, fixed in Awake; manualPulse when it is not the
    // system clock, so that waits look at it often instead of sleeping.
    std::shared_ptr<const Engine::Clock> pulseClock;
    bool manualPulse = false;
    std::atomic<ThreadState> socketThreadState{ThreadState::Unstarted};

    mutable std::mutex sidLock;
    std::string sessionId;

    // Copy on write: a delivery holds the list it started with.
    mutable std::mutex handlersLock;
    std::map<std::string, std::shared_ptr<const CallbackList>, std::less<>> handlers;

    // Main thread only.
    bool revisionRefused = false;
    std::deque<Ack> ackList;
    int packetId = 0;
    std::vector<SocketIOEvent> eventsDelivering;
    std::vector<AckPacket> acksDelivering;

    std::mutex eventQueueLock;
    std::deque<SocketIOEvent> eventQueue;
    // Events refused since the last frame because the queue was full.
    std::atomic<uint64_t> droppedEvents{0};
    std::mutex ackQueueLock;
    std::vector<AckPacket> ackQueue;

    // Wakes the threads for a pong or a stop.
    std::mutex wakeLock;
    std::condition_variable_any wake;
    std::jthread socketThread;
    std::jthread pingThread;

    // Last, so that it goes first: its receive thread calls into the members
    // above until it has been joined.
    std::unique_ptr<Engine::WebSocket> ws;
};

} // namespace SocketIO
