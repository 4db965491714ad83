#include "net/socket/SocketIOComponent.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "device/AndroidToastMsg.h"
#include "engine/base/Guarded.h"
#include "engine/base/Log.h"
#include "engine/core/FrameWake.h"
#include "engine/core/GameObject.h"
#include "engine/core/MainThread.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/json/Json.h"
#include "engine/net/SocketIOEventParser.h"
#include "engine/net/SocketIOPacket.h"
#include "engine/prefs/PlayerPrefs.h"
#include "net/socket/MainThreadDispatcher.h"
#include "state/PrefKeys.h"

// Sections: helpers · operations · sending · threads · receive thread ·
// delivery · lifecycle.

namespace SocketIO {

namespace {

using Engine::Log;
using Engine::Sio::EngineType;
using Engine::Sio::Packet;
using Engine::Sio::SocketType;
using namespace std::chrono_literals;

// The heartbeat looks at the link and the pong this often while it waits.
constexpr auto kPongPollStep = 200ms;
// A pause of zero (a setting of 0) would turn both loops into busy loops
// that hammer the server and a core; this is the shortest pause taken.
constexpr auto kShortestPause = 10ms;
constexpr double kShortestPauseSeconds = 0.010;
// Longer settings are cut here so that the conversion stays in range.
constexpr double kLongestMilliseconds = 365.0 * 24 * 3600 * 1000;
// A frame spends at most this much real time delivering events (at least
// one), so a server that floods the client, or handlers that are slow,
// cannot stall its frames (input, drawing, the control channel): a quarter
// of a 60 fps frame. The rest wait for the next frames, which start at
// once. Events are taken from the queue this many at a time.
constexpr double kDeliveryBudgetSeconds = 0.004;
constexpr size_t kEventsPerTake = 32;
// Events waiting beyond this are dropped as they arrive, with a log line
// per frame that dropped any: a flood must not grow the queue without end.
// A game server sends a handful per round; this is far above that.
constexpr size_t kMaxQueuedEvents = 1024;

std::chrono::milliseconds ToMilliseconds(double seconds)
{
    // NaN and negative settings mean no wait at all.
    if (!(seconds > 0.0))
        return 0ms;
    const double ms = std::floor(std::min(seconds * 1000.0, kLongestMilliseconds));
    return std::chrono::milliseconds(static_cast<int64_t>(ms));
}

Packet SocketPacket(SocketType type, std::string json = {})
{
    Packet packet;
    packet.engineType = EngineType::Message;
    packet.socketType = type;
    packet.json = std::move(json);
    return packet;
}

Packet EnginePacket(EngineType type, std::string json = {})
{
    Packet packet;
    packet.engineType = type;
    packet.json = std::move(json);
    return packet;
}

double Now() { return Engine::Time::realtimeSinceStartupAsDouble(); }

} // namespace

// ---- Operations ------------------------------------------------------------------

void SocketIOComponent::On(const std::string& ev, EventCallback callback)
{
    std::lock_guard lock(handlersLock);
    auto& list = handlers[ev];
    auto next = list ? std::make_shared<CallbackList>(*list) : std::make_shared<CallbackList>();
    next->push_back(std::move(callback));
    list = std::move(next);
}

void SocketIOComponent::Off(const std::string& ev, const EventCallback& callback)
{
    {
        std::lock_guard lock(handlersLock);
        auto found = handlers.find(ev);
        if (found == handlers.end())
            return;
        const CallbackList& list = *found->second;
        auto match = std::find(list.begin(), list.end(), callback);
        if (match != list.end()) {
            auto next = std::make_shared<CallbackList>(list);
            next->erase(next->begin() + (match - list.begin()));
            if (next->empty())
                handlers.erase(found);
            else
                found->second = std::move(next);
            return;
        }
    }
    Log::Line("[SocketIO] Couldn't remove callback action for event: " + ev);
}

void SocketIOComponent::Emit(const std::string& ev) { EmitEvent(ev, nullptr, nullptr); }

void SocketIOComponent::Emit(const std::string& ev, AckAction action) { EmitEvent(ev, nullptr, &action); }

void SocketIOComponent::Emit(const std::string& ev, const boost::json::value& data)
{
    const std::string text = Engine::Json::Serialize(data);
    EmitEvent(ev, &text, nullptr);
}

void SocketIOComponent::Emit(const std::string& ev, const boost::json::value& data, AckAction action)
{
    const std::string text = Engine::Json::Serialize(data);
    EmitEvent(ev, &text, &action);
}

void SocketIOComponent::Emit(const std::string& ev, const std::string& jsonText, AckAction action)
{
    if (std::string error; !Engine::Json::Parse(jsonText, &error)) {
        Log::Line("Can't emit packet: data is not JSON: " + error);
        return;
    }
    EmitEvent(ev, &jsonText, &action);
}

void SocketIOComponent::Emit(const std::string& ev, const char* jsonText, AckAction action)
{
    Emit(ev, std::string(jsonText ? jsonText : ""), std::move(action));
}

void SocketIOComponent::Connect()
{
    Engine::AssertMainThread();
    if (!ws || connected.load())
        return;
    if (!Engine::Sio::SpeaksRevision3(url)) {
        RefuseRevision();
        return;
    }
    // A pair stopped by Close is already on its way out (woken, and unable
    // to start a connect), so this join takes no longer than that.
    StopThreads();
    connected = true;
    ws->AllowConnect(true);
    const Timing timing = CurrentTiming();
    socketThreadState = ThreadState::Running;
    socketThread = std::jthread([this, timing](std::stop_token stop) { RunReconnect(stop, timing); });
    pingThread = std::jthread([this, timing](std::stop_token stop) { RunHeartbeat(stop, timing); });
    Log::Line(std::string("in Connect() now ") + StateName(socketThreadState.load()));
}

// The component speaks revision 3 only: a link to a revision 4 session would
// open, fail and reopen for ever, and every open restarts the game screen.
// It is not opened; the player and the log are told once.
void SocketIOComponent::RefuseRevision()
{
    if (revisionRefused)
        return;
    revisionRefused = true;
    const std::string asked = Engine::Sio::RequestedRevision(url).value_or("");
    Log::Line("[SocketIO] socketUrl asks for Engine.IO revision \"" + asked +
              "\"; the game server must accept Engine.IO revision 3 (EIO=3): not connecting");
    AndroidToastMsg::ShowAndroidToastMessage("The game server must accept Engine.IO revision 3 (EIO=3).");
}

void SocketIOComponent::Close()
{
    Engine::AssertMainThread();
    if (!ws)
        return;
    SendPacket(SocketPacket(SocketType::Disconnect));
    Log::Line(std::string("in DisConnect() now ") + StateName(socketThreadState.load()));
    connected = false;
    // Refused first, so that a reconnect about to begin cannot reopen the
    // link; the close then goes out after the disconnect packet.
    ws->AllowConnect(false);
    ws->Close();
    socketThread.request_stop();
    pingThread.request_stop();
    wake.notify_all();
}

std::string SocketIOComponent::sid() const
{
    std::lock_guard lock(sidLock);
    return sessionId;
}

void SocketIOComponent::ReloadScene()
{
    Engine::AssertMainThread();
    DetachHandlers();
    StartCoroutine([]() -> Engine::Routine {
        co_await Engine::WaitForSeconds(2.0);
        Engine::SceneManager::LoadScene(0);
    });
}

// ---- Sending ---------------------------------------------------------------------

void SocketIOComponent::EmitEvent(const std::string& ev, const std::string* dataText, AckAction* action)
{
    Engine::AssertMainThread();
    std::string arguments = "[" + Engine::Json::Serialize(boost::json::value(ev));
    if (dataText) {
        arguments += ',';
        arguments += *dataText;
    }
    arguments += ']';

    Packet packet = SocketPacket(SocketType::Event, std::move(arguments));
    if (action) {
        // Two thousand million acknowledged emits are out of reach in one
        // run; the wrap only keeps the increment defined.
        packetId = packetId == std::numeric_limits<int>::max() ? 1 : packetId + 1;
        packet.id = packetId;
        ackList.push_back(Ack{packetId, Now(), std::move(*action)});
    }
    SendPacket(packet);
}

// The one send step of every packet, from any thread. A packet is never kept
// for later: one sent while the link is down is lost.
void SocketIOComponent::SendPacket(const Packet& packet)
{
    if (!connected.load()) {
        Log::Line("Can't emit packet: not connected");
        return;
    }
    if (std::string error; !ws->Send(Engine::Sio::Encode(packet), &error))
        Log::Line("WebSocket send exception: " + error);
}

// ---- Threads ---------------------------------------------------------------------

SocketIOComponent::Timing SocketIOComponent::CurrentTiming() const
{
    Timing timing;
    timing.reconnectDelay = ToMilliseconds(static_cast<double>(reconnectDelay));
    const auto seconds = [](double value) { return static_cast<double>(ToMilliseconds(value).count()) / 1000.0; };
    timing.pingTimeout = seconds(static_cast<double>(pingTimeout));
    // A ping sent later than halfway to the deadline would leave its pong
    // less time than the network may need.
    timing.pingGap = std::min(seconds(static_cast<double>(pingInterval)), timing.pingTimeout / 2.0);
    return timing;
}

void SocketIOComponent::StopThreads()
{
    socketThread.request_stop();
    pingThread.request_stop();
    wake.notify_all();
    if (socketThread.joinable())
        socketThread.join();
    if (pingThread.joinable())
        pingThread.join();
}

bool SocketIOComponent::KeepRunning(const std::stop_token& stop) const
{
    return connected.load() && !stop.stop_requested();
}

void SocketIOComponent::Pause(const std::stop_token& stop, Milliseconds duration)
{
    std::unique_lock lock(wakeLock);
    wake.wait_for(lock, stop, std::max<Milliseconds>(duration, kShortestPause), [this] { return !connected.load(); });
}

bool SocketIOComponent::LinkUp() const
{
    const auto state = ws->ReadyState();
    return state == Engine::WebSocket::State::Open || state == Engine::WebSocket::State::Closing;
}

void SocketIOComponent::RunReconnect(const std::stop_token& stop, Timing timing)
{
    // Nothing may leave a thread body; a failure ends the loop with a log
    // line, as a stop does quietly, and the link is closed either way.
    Engine::Guarded("reconnect thread", [&] {
        while (KeepRunning(stop)) {
            socketThreadState = ThreadState::Running;
            if (!LinkUp())
                ws->Connect();
            socketThreadState = ThreadState::Sleeping;
            Pause(stop, timing.reconnectDelay);
        }
    });
    ws->Close();
    socketThreadState = ThreadState::Stopped;
}

// The silence is measured from the last answer, not from the last ping: a
// server that falls silent right after a pong is found pingTimeout later,
// not a pause plus a full timeout later.
void SocketIOComponent::RunHeartbeat(const std::stop_token& stop, Timing timing)
{
    // A link still up from before this pair of threads gets a full timeout.
    lastAnswerAt = PulseNow();
    try {
        while (KeepRunning(stop)) {
            if (!wsConnected.load()) {
                Pause(stop, timing.reconnectDelay);
                continue;
            }
            thPinging = true;
            thPong = false;
            SendPacket(EnginePacket(EngineType::Ping));
            WaitForPong(stop, timing.pingTimeout);
            if (!KeepRunning(stop))
                break;
            if (!thPong.load()) {
                // The reconnect thread reopens it; the new link gets a full
                // timeout from its own open.
                ws->Close();
                PulsePause(stop, std::max(timing.pingGap, timing.pingTimeout / 2.0));
                continue;
            }
            // The gap runs from the answer, not from when this thread got to
            // look at it: a late wake-up must not push the next ping back.
            PulsePauseUntil(stop, std::max(lastAnswerAt.load() + timing.pingGap, PulseNow() + kShortestPauseSeconds));
        }
    } catch (const std::exception& e) {
        Log::Line(std::string("Thread Abort Exception Occurred and Caught: ") + e.what());
    } catch (...) {
        Log::Line("Thread Abort Exception Occurred and Caught: unknown exception");
    }
}

double SocketIOComponent::PulseNow() const { return pulseClock->Now(); }

// Real waits in steps no longer than `step`: on the system clock a step is
// the time left; on a manual clock the clock is looked at every few
// milliseconds, since nothing wakes the thread when it moves.
void SocketIOComponent::PulsePause(const std::stop_token& stop, double seconds)
{
    PulsePauseUntil(stop, PulseNow() + std::max(seconds, kShortestPauseSeconds));
}

void SocketIOComponent::PulsePauseUntil(const std::stop_token& stop, double until)
{
    std::unique_lock lock(wakeLock);
    while (KeepRunning(stop)) {
        const double left = until - PulseNow();
        if (left <= 0.0)
            return;
        const auto step = manualPulse
                              ? kShortestPause
                              : std::chrono::duration_cast<Milliseconds>(std::chrono::duration<double>(left)) + 1ms;
        wake.wait_for(lock, stop, step, [this] { return !connected.load(); });
    }
}

void SocketIOComponent::WaitForPong(const std::stop_token& stop, double timeout)
{
    std::unique_lock lock(wakeLock);
    while (!stop.stop_requested() && LinkUp() && thPinging.load()) {
        const double left = lastAnswerAt.load() + timeout - PulseNow();
        if (left <= 0.0)
            return;
        const auto step = manualPulse ? kShortestPause
                                      : std::min<Milliseconds>(kPongPollStep, std::chrono::duration_cast<Milliseconds>(
                                                                                  std::chrono::duration<double>(left)) +
                                                                                  1ms);
        wake.wait_for(lock, stop, step, [this] { return !thPinging.load(); });
    }
}

const char* SocketIOComponent::StateName(ThreadState state)
{
    switch (state) {
    case ThreadState::Unstarted: return "Unstarted";
    case ThreadState::Running: return "Running";
    case ThreadState::Sleeping: return "Sleeping";
    case ThreadState::Stopped: return "Stopped";
    }
    return "Unknown";
}

// ---- Receive thread ----------------------------------------------------------------

void SocketIOComponent::AttachHandlers()
{
    ws->SetOnOpen([this] { OnSocketOpen(); });
    ws->SetOnMessage([this](const std::string& text) { OnSocketMessage(text); });
    ws->SetOnError([this](const std::string&) { OnSocketError(); });
    ws->SetOnClose([this](uint16_t, const std::string&) { OnSocketClose(); });
}

void SocketIOComponent::DetachHandlers()
{
    if (!ws)
        return;
    ws->SetOnOpen(nullptr);
    ws->SetOnMessage(nullptr);
    ws->SetOnError(nullptr);
    ws->SetOnClose(nullptr);
}

void SocketIOComponent::OnSocketOpen()
{
    Deliver(SocketIOEvent("open"));
    // Before the flag: the heartbeat's first ping of this link measures its
    // silence from here.
    lastAnswerAt = PulseNow();
    wsConnected = true;
    MyScoketDisconnected = true;
}

void SocketIOComponent::OnSocketError() { Deliver(SocketIOEvent("error")); }

void SocketIOComponent::OnSocketClose()
{
    Deliver(SocketIOEvent("close"));
    wsConnected = false;
}

void SocketIOComponent::OnSocketMessage(const std::string& text)
{
    std::string error;
    auto packet = Engine::Sio::Decode(text, &error);
    if (!packet) {
        Log::Line("[SocketIO] Dropped packet: " + error);
        return;
    }
    switch (packet->engineType) {
    case EngineType::Open:
        StoreSid(packet->json);
        Deliver(SocketIOEvent("open"));
        break;
    case EngineType::Close: Deliver(SocketIOEvent("close")); break;
    case EngineType::Ping:
        // The pong echoes the ping's data, as the transport expects.
        SendPacket(EnginePacket(EngineType::Pong, std::move(packet->json)));
        break;
    case EngineType::Pong: OnPong(); break;
    case EngineType::Message: OnMessagePacket(*packet); break;
    default: break;
    }
}

void SocketIOComponent::OnMessagePacket(const Packet& packet)
{
    if (packet.json.empty() || !packet.socketType)
        return;
    if (*packet.socketType == SocketType::Ack) {
        std::string error;
        auto arguments = Engine::Json::Parse(packet.json, &error);
        if (!packet.id || !arguments) {
            Log::Line("[SocketIO] Dropped acknowledgement: " + (packet.id ? error : std::string("no id")));
            return;
        }
        {
            std::lock_guard lock(ackQueueLock);
            ackQueue.push_back(AckPacket{*packet.id, std::move(*arguments)});
        }
        Engine::FrameWake::Wake();
        return;
    }
    if (*packet.socketType != SocketType::Event)
        return;
    std::string error;
    auto parsed = Engine::Sio::ParseEvent(packet.json, &error);
    if (!parsed) {
        Log::Line("[SocketIO] Dropped event: " + error);
        return;
    }
    SocketIOEvent event(std::move(parsed->name));
    if (parsed->data)
        event.data = std::move(*parsed->data);
    {
        std::lock_guard lock(eventQueueLock);
        if (eventQueue.size() >= kMaxQueuedEvents) {
            droppedEvents.fetch_add(1);
            return;
        }
        eventQueue.push_back(std::move(event));
    }
    // The next frame delivers it: let that frame start now.
    Engine::FrameWake::Wake();
}

void SocketIOComponent::OnPong()
{
    lastAnswerAt = PulseNow();
    thPong = true;
    thPinging = false;
    // Taking the lock orders this wake after the heartbeat's check.
    {
        std::lock_guard lock(wakeLock);
    }
    wake.notify_all();
}

void SocketIOComponent::StoreSid(std::string_view openJson)
{
    std::string value;
    if (auto parsed = Engine::Json::Parse(openJson); parsed && parsed->is_object()) {
        if (const auto* member = parsed->as_object().if_contains("sid"); member && member->is_string())
            value.assign(member->as_string().data(), member->as_string().size());
    }
    std::lock_guard lock(sidLock);
    sessionId = std::move(value);
}

// ---- Delivery --------------------------------------------------------------------

std::shared_ptr<const SocketIOComponent::CallbackList> SocketIOComponent::Subscribers(std::string_view ev) const
{
    std::lock_guard lock(handlersLock);
    auto found = handlers.find(ev);
    return found == handlers.end() ? nullptr : found->second;
}

void SocketIOComponent::Deliver(const SocketIOEvent& event) const
{
    auto list = Subscribers(event.name);
    if (!list)
        return;
    for (const auto& callback : *list)
        Engine::Guarded("event handler", [&] { callback(event); });
}

void SocketIOComponent::DeliverQueuedEvents()
{
    const double start = Now();
    // What was queued when the frame began, no more: events that arrive
    // meanwhile wait for the next frame.
    size_t allowance = 0;
    {
        std::lock_guard lock(eventQueueLock);
        allowance = eventQueue.size();
    }
    bool more = allowance > 0;
    bool spent = false;
    while (allowance > 0 && !spent) {
        {
            std::lock_guard lock(eventQueueLock);
            const size_t take = std::min({eventQueue.size(), kEventsPerTake, allowance});
            for (size_t i = 0; i < take; ++i) {
                eventsDelivering.push_back(std::move(eventQueue.front()));
                eventQueue.pop_front();
            }
            allowance = take == 0 ? 0 : allowance - take;
        }
        size_t delivered = 0;
        while (delivered < eventsDelivering.size() && !spent) {
            Deliver(eventsDelivering[delivered++]);
            spent = Now() - start >= kDeliveryBudgetSeconds;
        }
        {
            // What the budget left goes back to the front, in order.
            std::lock_guard lock(eventQueueLock);
            for (size_t i = eventsDelivering.size(); i > delivered; --i)
                eventQueue.push_front(std::move(eventsDelivering[i - 1]));
            more = !eventQueue.empty();
        }
        eventsDelivering.clear();
    }
    if (const uint64_t dropped = droppedEvents.exchange(0); dropped > 0)
        Log::Line("[SocketIO] Dropped " + std::to_string(dropped) + " events: more arrived than the game can handle");
    // What is left is delivered by the next frame, which need not wait.
    if (more)
        Engine::FrameWake::Wake();
}

void SocketIOComponent::RunQueuedAcks()
{
    {
        std::lock_guard lock(ackQueueLock);
        acksDelivering.swap(ackQueue);
    }
    for (const auto& packet : acksDelivering) {
        auto match =
            std::find_if(ackList.begin(), ackList.end(), [&](const Ack& ack) { return ack.packetId == packet.id; });
        if (match == ackList.end())
            continue;
        // Taken off first, so the callback may emit (and append) freely.
        AckAction action = std::move(match->action);
        ackList.erase(match);
        Engine::Guarded("acknowledgement handler", [&] { action(packet.arguments); });
    }
    acksDelivering.clear();
}

void SocketIOComponent::RefreshLinkState()
{
    const bool live = LinkUp();
    if (wsConnected.exchange(live) == live)
        return;
    Deliver(SocketIOEvent(live ? "connect" : "disconnect"));
}

void SocketIOComponent::ExpireOldestAck()
{
    if (ackList.empty())
        return;
    if (Now() - ackList.front().time >= static_cast<double>(ackExpirationTime))
        ackList.pop_front();
}

// ---- Lifecycle -------------------------------------------------------------------

void SocketIOComponent::Awake()
{
    // A second socket component (a scene loaded again) steps aside at once
    // and builds nothing; the registered one stays in use.
    if (SocketIOComponent* registered = instance.Get(); registered && registered != this) {
        Engine::Destroy(gameObject());
        return;
    }
    instance.Set(this);
    Engine::DontDestroyOnLoad(gameObject());
    manualPulse = heartbeatClock != nullptr;
    pulseClock = manualPulse ? heartbeatClock : std::make_shared<Engine::RealClock>();
    url = Engine::PlayerPrefs::GetString(PrefKeys::socketurl);
    ws = std::make_unique<Engine::WebSocket>(url);
    AttachHandlers();
    EnsureMainThreadDispatcher();
}

void SocketIOComponent::OnEnable()
{
    if (!ws)
        return;
    SocketConnect += Engine::Bind(this, &SocketIOComponent::Connect);
    SocketDisconnect += Engine::Bind(this, &SocketIOComponent::Close);
}

void SocketIOComponent::OnDisable()
{
    SocketConnect -= Engine::Bind(this, &SocketIOComponent::Connect);
    SocketDisconnect -= Engine::Bind(this, &SocketIOComponent::Close);
}

void SocketIOComponent::Start()
{
    if (autoConnect)
        Connect();
}

void SocketIOComponent::Update()
{
    if (!ws)
        return;
    DeliverQueuedEvents();
    RunQueuedAcks();
    RefreshLinkState();
    ExpireOldestAck();
}

void SocketIOComponent::OnApplicationQuit() { Close(); }

void SocketIOComponent::OnDestroy() { Shutdown(); }

SocketIOComponent::~SocketIOComponent() { Shutdown(); }

void SocketIOComponent::Shutdown()
{
    instance.ClearIf(this);
    if (!ws)
        return;
    connected = false;
    ws->AllowConnect(false);
    StopThreads();
    DetachHandlers();
    // Joins the receive thread: no handler runs once this returns.
    ws.reset();
}

void SocketIOComponent::EnsureMainThreadDispatcher() { MainThreadDispatcher::Instance(); }

} // namespace SocketIO
