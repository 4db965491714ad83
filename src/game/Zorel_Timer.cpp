#include "game/Zorel_Timer.h"

#include <string>

#include "engine/base/Values.h"
#include "engine/core/Time.h"
#include "game/BettingSpot.h"
#include "game/Zorel_CardController.h"
#include "game/Zorel_UiHandler.h"
#include "net/socket/GameRecords.h"
#include "net/socket/Utility.h"

namespace Zorel::Gameplay {

namespace {

// The time-up spin: two full turns at a constant speed.
constexpr float kSpinDegreesPerSecond = 90.0f;
constexpr float kSpinTotalDegrees = 720.0f;

} // namespace

void Zorel_Timer::Awake()
{
    Instance.Set(this);
    gamestate = gameState::cannotBet;
}

void Zorel_Timer::OnDestroy() { Instance.ClearIf(this); }

void Zorel_Timer::OnTimerStart(int time)
{
    if (auto* table = Zorel::UI::Zorel_UiHandler::Instance.Get())
        table->ResetUi();
    SetCardFlags(true, false);
    StartCoroutine(timerStartCountdown(time));
    SwitchTableSpots(true);
    // With a second or less left there is no time to bet: the countdown
    // still runs, but the table closes straight away.
    if (time <= 1)
        SwitchTableSpots(false);
}

void Zorel_Timer::OnTimeUp(const boost::json::value& data)
{
    static_cast<void>(data);
    // A client that joined after betting closed does not play the time-up
    // sequence of a round it never saw open.
    if (is_a_FirstRound)
        return;
    SetCanPlaceBet(false);
    HideWaitScreen();
    StartCoroutine(TimeUpCountdown(-1));
}

void Zorel_Timer::OnCurrentTime(const boost::json::value& data)
{
    HideWaitScreen();
    // An unreadable snapshot was logged by the reader; the join goes on with
    // an empty one (0 seconds left), which closes the table at once.
    auto snapshot = Zorel::Utility::Utility::GetObjectOfType<InitialData>(data).value_or(InitialData{});
    if (snapshot.gametimer > 1)
        is_a_FirstRound = false;
    OnTimerStart(snapshot.gametimer);
    HideWaitScreen();
    // Joined while betting is open, the player may bet now: the countdown
    // says how long, and "wait for the next round" would be wrong.
    ShowCountdown(snapshot.gametimer > 1);
    if (todaywin != nullptr)
        todaywin->text = Engine::FormatGeneral(snapshot.currentWin);
}

Engine::Routine Zorel_Timer::timerStartCountdown(int time)
{
    onCountDownStart.Invoke();
    gamestate = gameState::canBet;
    SetCanPlaceBet(true);
    for (int i = time;; --i) {
        if (i < 0) {
            onTimeUp.Invoke();
            co_return;
        }
        if (i == 1)
            startCountDown.Invoke();
        if (countdownTxt != nullptr)
            countdownTxt->text = i <= 0 ? std::string() : std::to_string(i);
        if (i > 5)
            HideWaitScreen();
        // Real time: the countdown follows the server's clock even when game
        // time is scaled.
        co_await Engine::WaitForSecondsRealtime(1.0);
    }
}

Engine::Routine Zorel_Timer::TimeUpCountdown(int time)
{
    gamestate = gameState::cannotBet;
    onTimeUp.Invoke();
    SetCardFlags(false, true);
    if (WheelToRotate != nullptr)
        StartCoroutine(Rotate360Degrees());
    for (int i = time == -1 ? timeUpTimer : time; i >= 0; --i)
        co_await Engine::WaitForSecondsRealtime(1.0);
    if (countdownTxt != nullptr)
        countdownTxt->text.clear();
}

Engine::Routine Zorel_Timer::Rotate360Degrees()
{
    float turned = 0.0f;
    // The first frame always turns; the last one may overshoot by one step.
    do {
        const float step = kSpinDegreesPerSecond * Engine::Time::deltaTime();
        if (needle != nullptr)
            needle->transform().Rotate({0.0f, 0.0f, -step});
        turned += step;
        co_await Engine::NextFrame{};
    } while (turned < kSpinTotalDegrees);
}

void Zorel_Timer::SetCardFlags(bool canPlaceBet, bool startCardBlink)
{
    if (auto* cards = Zorel_CardController::Instance.Get()) {
        cards->_canPlaceBet = canPlaceBet;
        cards->_startCardBlink = startCardBlink;
    }
}

void Zorel_Timer::SetCanPlaceBet(bool canPlaceBet)
{
    if (auto* cards = Zorel_CardController::Instance.Get())
        cards->_canPlaceBet = canPlaceBet;
}

void Zorel_Timer::SwitchTableSpots(bool on)
{
    if (auto* cards = Zorel_CardController::Instance.Get())
        BettingSpot::SwitchSpots(cards->TableObjs, on);
}

void Zorel_Timer::ShowCountdown(bool shown)
{
    if (waittext != nullptr)
        waittext->gameObject()->SetActive(!shown);
    if (countdownTxt != nullptr)
        countdownTxt->gameObject()->SetActive(shown);
}

void Zorel_Timer::HideWaitScreen()
{
    if (waitForBetScreen != nullptr)
        waitForBetScreen->SetActive(false);
}

} // namespace Zorel::Gameplay
