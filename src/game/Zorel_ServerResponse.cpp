#include "game/Zorel_ServerResponse.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/base/Values.h"
#include "engine/host/HostBridge.h"
#include "engine/json/Json.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/Zorel_RoundWinningHandler.h"
#include "game/Zorel_ServerRequest.h"
#include "game/Zorel_Timer.h"
#include "game/Zorel_UiHandler.h"
#include "game/setTopWinnerBottom.h"
#include "net/socket/Events.h"
#include "state/PrefKeys.h"

namespace Zorel::ServerStuff {

using Engine::Log;
using SocketIO::SocketIOEvent;
using Zorel::Gameplay::Zorel_RoundWinningHandler;
using Zorel::Gameplay::Zorel_Timer;
using Zorel::UI::Zorel_UiHandler;
using Zorel::Utility::Events;

namespace {

constexpr int kRoundSeconds = Zorel_ServerResponse::defaultRoundSeconds;
// A betting period beyond this is no round length a server means; the
// default keeps the table usable instead.
constexpr int kLongestRoundSeconds = 600;

void LogPayload(std::string_view prefix, const SocketIOEvent& e)
{
    Log::Line(std::string(prefix) + Zorel_SocketHandler::PayloadText(e));
}

// The handlers that stay on the socket across reloads. They are made once
// for the whole run, so every screen subscribes the very same callbacks and
// can tell that they are already there.
struct LastingHandlers {
    Zorel_ServerResponse::EventCallback gameStart{[](const SocketIOEvent& e) { LogPayload("OnGameStart ", e); }};
    Zorel_ServerResponse::EventCallback registerPlayer{
        [](const SocketIOEvent& e) { LogPayload("OnRegisterPlayer ", e); }};
    Zorel_ServerResponse::EventCallback dailyWin{
        [](const SocketIOEvent& e) { Zorel_ServerResponse::StartRound(Zorel_ServerResponse::RoundSeconds(e.data)); }};
};

const LastingHandlers& Lasting()
{
    static const LastingHandlers handlers;
    return handlers;
}

// The socket the lasting handlers are subscribed on; they stay there until
// it dies, so a later screen on the same socket adds them no more.
Engine::WeakRef<SocketIO::SocketIOComponent>& LastingOn()
{
    static Engine::WeakRef<SocketIO::SocketIOComponent> socket;
    return socket;
}

// One event the screen subscribes: to one of its own handlers (dropped by
// removeSocketListener) or to a lasting one (left on the socket).
struct Subscription {
    const char* event;
    void (Zorel_ServerResponse::*method)(const SocketIOEvent&) = nullptr;
    Zorel_ServerResponse::EventCallback LastingHandlers::*lasting = nullptr;
};

// In the order they are subscribed.
std::span<const Subscription> Subscriptions()
{
    using R = Zorel_ServerResponse;
    static const Subscription table[] = {
        {Events::onleaveRoom, &R::OnDisconnected},
        {Events::OnGameStart, nullptr, &LastingHandlers::gameStart},
        {Events::RegisterPlayer, nullptr, &LastingHandlers::registerPlayer},
        {Events::OnTimerStart, &R::OnTimerStart},
        {Events::userDailyWin, nullptr, &LastingHandlers::dailyWin},
        {Events::OnTimeUp, &R::OnTimerUp},
        {Events::OnCurrentTimer, &R::OnCurrentTimer},
        {Events::OnWinNo, &R::OnWinNo},
        {Events::OnWinNoJungle, &R::OnWinNoJungle},
        {Events::OnHistoryRecord, &R::OnHistoryRecord},
        {Events::OnBetsPlaced, &R::OnBetsPlaced},
        {Events::userWinAmount, &R::OnuserWinAmount},
        {Events::topWinner, &R::OntopWinner},
        {Events::topWinnerJungle, &R::OntopWinnerJungle},
        {Events::winnerList, &R::OnwinnerList},
    };
    return table;
}

} // namespace

void Zorel_ServerResponse::Awake()
{
    FindSocket();
    Instance.Set(this);
    // Captures nothing: "open" runs on the network thread.
    connectedCallback = EventCallback([](const SocketIOEvent& e) { LogPayload("", e); });
}

void Zorel_ServerResponse::OnDestroy() { Instance.ClearIf(this); }

void Zorel_ServerResponse::Start()
{
    // The registration goes out before the answers are subscribed; the
    // server's snapshot that follows it is delivered no earlier than the
    // next frame, when the subscriptions exist.
    if (auto* live = socket.Get())
        live->On("open", connectedCallback);
    if (serverRequest != nullptr)
        serverRequest->JoinGame();
    else
        Log::Line("Zorel_ServerResponse: no serverRequest; player not registered");
    addSocketListener();
}

void Zorel_ServerResponse::addSocketListener()
{
    auto* live = socket.Get();
    if (live == nullptr) {
        Log::Line("Zorel_ServerResponse: no socket; nothing subscribed");
        return;
    }
    // The lasting subscriptions outlive the screen (removeSocketListener
    // leaves them); on a socket that has them already they are not added
    // again, so each such event runs its handler once however many reloads
    // came before.
    const bool lastingThere = LastingOn().Get() == live;
    for (const Subscription& entry : Subscriptions()) {
        if (entry.method != nullptr)
            live->On(entry.event, Handler(entry.method));
        else if (!lastingThere)
            live->On(entry.event, Lasting().*entry.lasting);
    }
    LastingOn() = live;
}

void Zorel_ServerResponse::removeSocketListener()
{
    auto* live = socket.Get();
    if (live == nullptr)
        return;
    live->Off("open", connectedCallback);
    for (const Subscription& entry : Subscriptions()) {
        if (entry.method != nullptr)
            live->Off(entry.event, Handler(entry.method));
    }
}

// ---- Handlers -------------------------------------------------------------------

void Zorel_ServerResponse::OnConnected(const SocketIOEvent& e) { LogPayload("", e); }

void Zorel_ServerResponse::OnDisconnected(const SocketIOEvent& e)
{
    LogPayload("", e);
    removeSocketListener();
    try {
        Engine::HostBridge::Current()->Finish();
    } catch (const std::system_error& error) {
        Log::Line(std::string("Exception:") + error.what() + " " + std::to_string(error.code().value()));
    } catch (const std::exception& error) {
        Log::Line(std::string("Exception:") + error.what());
    }
}

void Zorel_ServerResponse::OnGameStart(const SocketIOEvent& e) { LogPayload("OnGameStart ", e); }

void Zorel_ServerResponse::OnRegisterPlayer(const SocketIOEvent& e) { LogPayload("OnRegisterPlayer ", e); }

void Zorel_ServerResponse::OnHistoryRecord(const SocketIOEvent& e) { LogPayload("OnHistoryRecord ", e); }

void Zorel_ServerResponse::OnTimerStart(const SocketIOEvent& e) { StartRound(RoundSeconds(e.data)); }

void Zorel_ServerResponse::OnTimerUp(const SocketIOEvent& e)
{
    if (auto* timer = Zorel_Timer::Instance.GetOrLog())
        timer->OnTimeUp(e.data);
}

void Zorel_ServerResponse::OnCurrentTimer(const SocketIOEvent& e)
{
    LogPayload("OnCurrentTimer  - ", e);
    // The betting table decides about stored bets before the timer's
    // countdown start clears the live totals.
    if (auto* table = Zorel_UiHandler::Instance.GetOrLog())
        table->OnCurrentTimerReceived(e.data);
    if (auto* timer = Zorel_Timer::Instance.GetOrLog())
        timer->OnCurrentTime(e.data);
    if (auto* results = Zorel_RoundWinningHandler::Instance.GetOrLog())
        StartCoroutine(results->SetWinNumbers(e.data));
}

void Zorel_ServerResponse::OnWinNo(const SocketIOEvent& e) { ShowResult("OnWinNo: ", e); }

void Zorel_ServerResponse::OnWinNoJungle(const SocketIOEvent& e) { ShowResult("OnWinNoJungle: ", e); }

void Zorel_ServerResponse::OnBetsPlaced(const SocketIOEvent& e)
{
    LogPayload("OnBetsPlaced: ", e);
    if (auto* table = Zorel_UiHandler::Instance.GetOrLog())
        table->BetRecieveData(e.data);
}

void Zorel_ServerResponse::OnuserWinAmount(const SocketIOEvent& e)
{
    const RootWin win = Engine::Json::Read<RootWin>(e.data, Engine::Json::ReadMode::Plain).value_or(RootWin{});
    auto* results = Zorel_RoundWinningHandler::Instance.GetOrLog();
    if (results != nullptr && results->TodayWinText != nullptr)
        results->TodayWinText->text = Engine::FormatGeneral(win.amount);
}

void Zorel_ServerResponse::OntopWinner(const SocketIOEvent& e) { ShowTopWinners("4", e); }

void Zorel_ServerResponse::OntopWinnerJungle(const SocketIOEvent& e) { ShowTopWinners("5", e); }

void Zorel_ServerResponse::OnwinnerList(const SocketIOEvent&) {}

int Zorel_ServerResponse::RoundSeconds(const boost::json::value& payload)
{
    const auto* object = payload.if_object();
    const auto* seconds = object != nullptr ? object->if_contains("gametimer") : nullptr;
    if (seconds == nullptr)
        return kRoundSeconds;
    std::optional<int64_t> whole;
    if (seconds->is_int64())
        whole = seconds->get_int64();
    else if (seconds->is_uint64() && seconds->get_uint64() <= static_cast<uint64_t>(kLongestRoundSeconds))
        whole = static_cast<int64_t>(seconds->get_uint64());
    else if (seconds->is_double() && std::trunc(seconds->get_double()) == seconds->get_double() &&
             std::abs(seconds->get_double()) <= kLongestRoundSeconds)
        whole = static_cast<int64_t>(seconds->get_double());
    if (!whole || *whole < 1 || *whole > kLongestRoundSeconds) {
        Log::Line("OnTimerStart: round length " + Engine::Json::Serialize(*seconds) + " is not usable; counting " +
                  std::to_string(kRoundSeconds));
        return kRoundSeconds;
    }
    return static_cast<int>(*whole);
}

void Zorel_ServerResponse::StartRound(int seconds)
{
    auto* timer = Zorel_Timer::Instance.GetOrLog();
    if (timer == nullptr)
        return;
    timer->OnTimerStart(seconds);
    timer->is_a_FirstRound = false;
    if (timer->waittext != nullptr)
        timer->waittext->gameObject()->SetActive(false);
    if (timer->countdownTxt != nullptr)
        timer->countdownTxt->gameObject()->SetActive(true);
}

// ---- Helpers --------------------------------------------------------------------

Zorel_ServerResponse::EventCallback
Zorel_ServerResponse::Handler(void (Zorel_ServerResponse::*method)(const SocketIOEvent&))
{
    return Engine::Bind(this, method);
}

void Zorel_ServerResponse::ShowResult(std::string_view prefix, const SocketIOEvent& e)
{
    LogPayload(prefix, e);
    if (auto* results = Zorel_RoundWinningHandler::Instance.GetOrLog())
        results->OnWin(e.data);
}

void Zorel_ServerResponse::ShowTopWinners(std::string_view gameId, const SocketIOEvent& e)
{
    if (Engine::PlayerPrefs::GetString(PrefKeys::GameId) != gameId)
        return;
    setTopWinnerBottom::inst->SetwinnerData(e.data);
}

} // namespace Zorel::ServerStuff
