#pragma once
// The round timer: turns the server's round clock into the client's betting
// phases. The server decides when a round starts and when betting closes;
// the timer opens the table, counts the seconds down on screen, tells its
// subscribers when the countdown starts, reaches "1" and runs out, and at
// time-up closes the table and spins the needle while the draw is made.
//
// Main thread only; every wait is a routine on the timer's object, so the
// end of the scene ends them. Countdowns are not stopped by a new one: two
// may overlap, each raising its own notifications.

#include <boost/json/value.hpp>

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/Notification.h"
#include "engine/core/ui/RichText.h"
#include "engine/core/ui/Text.h"
#include "net/socket/GameEnums.h"

namespace Zorel::Gameplay {

class Zorel_Timer : public Engine::Component {
public:
    static inline Engine::InstanceSlot<Zorel_Timer> Instance{"Zorel_Timer"};
    // The betting phase as last published: cannotBet from scene start,
    // canBet while a countdown runs, cannotBet again from time-up on.
    static inline gameState gamestate = gameState::cannotBet;

    // ---- Set by the scene.
    // Panel shown until the round state is known; the timer only hides it.
    Engine::GameObject* waitForBetScreen = nullptr;
    // Whole seconds of the time-up wait; the wait lasts timeUpTimer + 1 ticks.
    int timeUpTimer = 5;
    Engine::UI::RichText* countdownTxt = nullptr;
    Engine::UI::RichText* waittext = nullptr;
    Engine::UI::Text* todaywin = nullptr;
    // The time-up spin runs only when this is set.
    Engine::GameObject* WheelToRotate = nullptr;
    // The wheel's needle, turned by the time-up spin.
    Engine::GameObject* needle = nullptr;

    // ---- Notifications (subscribers attach when the scene starts).
    // Betting is over (raised by the countdown's end and again at time-up).
    Engine::Action<> onTimeUp;
    // A betting countdown starts.
    Engine::Action<> onCountDownStart;
    // The countdown shows its last second, "1": the moment bets are sent.
    Engine::Action<> startCountDown;

    // True until a round start has been seen; time-up events are ignored
    // while it is set.
    bool is_a_FirstRound = true;

    void Awake() override;
    void OnDestroy() override;

    // Opens the table and starts a countdown of `time` seconds (30 on a
    // round start). A countdown already running goes on.
    void OnTimerStart(int time);
    // Closes betting and starts the time-up wait, unless no round start has
    // been seen yet. `data` is not read.
    void OnTimeUp(const boost::json::value& data);
    // Joins the round in progress from the server's snapshot; with betting
    // open the countdown shows in place of the wait text.
    void OnCurrentTime(const boost::json::value& data);
    // Shows the countdown and hides the wait text, or the other way round.
    void ShowCountdown(bool shown);

    // Routine: the betting countdown, one tick per second of real time.
    Engine::Routine timerStartCountdown(int time);
    // Routine: the time-up wait; -1 stands for timeUpTimer.
    Engine::Routine TimeUpCountdown(int time);
    // Routine: two clockwise turns of the needle at 90 degrees per second.
    Engine::Routine Rotate360Degrees();

private:
    static void SetCardFlags(bool canPlaceBet, bool startCardBlink);
    static void SetCanPlaceBet(bool canPlaceBet);
    static void SwitchTableSpots(bool on);
    void HideWaitScreen();
};

} // namespace Zorel::Gameplay
