#pragma once
// The game screen's side of a round result: clears the stored bets of the
// round, finds the local player's outcome in the server's list, takes the
// server's balance, shows the result panel with the blinking ring of the
// drawn item, hands the win to the betting table, redraws the history strip
// and fills the three winner slots. Every amount comes from the server.
//
// Every win number and history value from the server is checked before it
// indexes a picture, ring, slot or highlight; a value outside 0..9 is
// logged and skipped. Main thread only.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/value.hpp>

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/ui/Forward.h"
#include "net/socket/GameRecords.h"

namespace Zorel::Gameplay {

class Zorel_RoundWinningHandler : public Engine::Component {
public:
    // ---- Set by the scene.
    // Picture, name and amount of the round's first three winners.
    Engine::UI::Image* Winner1Dp = nullptr;
    Engine::UI::Image* Winner2Dp = nullptr;
    Engine::UI::Image* Winner3Dp = nullptr;
    Engine::UI::Text* Winner1Name = nullptr;
    Engine::UI::Text* Winner2Name = nullptr;
    Engine::UI::Text* Winner3Name = nullptr;
    Engine::UI::Text* Winner1WinCoins = nullptr;
    Engine::UI::Text* Winner2WinCoins = nullptr;
    Engine::UI::Text* Winner3WinCoins = nullptr;
    // Shown in a winner's picture slot when the winner has no picture address.
    std::string DefaultSprite;

    static inline Engine::InstanceSlot<Zorel_RoundWinningHandler> Instance{"Zorel_RoundWinningHandler"};

    // One highlight ring and one picture per win number 0..9.
    std::vector<Engine::GameObject*> WinningRing;
    std::vector<std::string> Imgs;
    // The history strip, slot 0 first (nine slots).
    std::vector<Engine::UI::Image*> previousWins;
    // The win numbers the strip shows, slot order.
    std::vector<int> PreviousWinValue;

    // ---- The last result.
    int32_t win_no = 0;
    double win_amount = 0;
    // What the local player bet this round: set by the betting table when it
    // sends, replaced by the server's figure, 0 again when the sequence ends.
    double total_bet = 0;

    // ---- The result panel.
    Engine::GameObject* Win_Panel = nullptr;
    Engine::GameObject* win_amount_desc = nullptr;
    Engine::GameObject* No_Win_Description = nullptr;
    Engine::UI::Text* Win_amount_text = nullptr;
    Engine::UI::Text* Total_Bet_text = nullptr;
    // The player's win of the day.
    Engine::UI::Text* TodayWinText = nullptr;
    Engine::UI::Image* Win_Image = nullptr;
    Engine::UI::Image* Win_Image_other = nullptr;
    // The drawn item's name under its picture (may be null).
    Engine::UI::Text* Win_Item_text = nullptr;
    Engine::UI::Text* Lost_amount_text = nullptr;
    Engine::UI::Text* Lost_Bet_text = nullptr;
    // The panel's neutral group, for a round in which the server took no
    // bet of the player (none placed, or refused), and its note.
    Engine::GameObject* No_Bet_Description = nullptr;
    Engine::UI::Text* No_Bet_text = nullptr;

    // The last result record as parsed.
    Root player;

    // ---- The winner slots.
    Engine::GameObject* noWinText = nullptr;
    std::vector<Engine::GameObject*> TopWinner3;
    std::vector<std::string> winnerNames;
    std::vector<std::string> DpUrl;
    std::vector<double> Winamount;

    // Register and clear the class-wide instance.
    void Awake() override;
    void OnDestroy() override;
    // Assigns the time-up mark's handlers to the timer's notifications.
    void Start() override;

    // Handles a round result ("OnWinNo" or "OnWinNoJungle" payload).
    void OnWin(const boost::json::value& o);
    void OnWin(std::string_view o);
    // Routine: after 1 s, today's win and the history strip from the
    // "OnCurrentTimer" snapshot.
    Engine::Routine SetWinNumbers(boost::json::value o);
    // Routine: the result sequence for one highlight ring (may be null).
    Engine::Routine ShowWinningRing(Engine::GameObject* ring);
    // Routine: after 5 s, the history strip from a result's list.
    Engine::Routine mySpinComplete(std::vector<int> previousWinsList);
    // Fills the three winner slots from three parallel lists.
    void SetWinnersData(std::vector<std::string> names, std::vector<std::string> dpUrl, std::vector<double> winAmount);
    // Routine: loads a picture into a slot; an empty address shows DefaultSprite.
    Engine::Routine SetImageFromURL(std::string pictureURL, Engine::UI::Image* imageView);

    // True between the timer's time-up and the next countdown start.
    bool isTimeUp = false;

    // Result blink schedule: seconds from the panel showing to each ring change.
    static constexpr double blinkStepSeconds = 0.4;
    static constexpr double blinkLastHoldSeconds = 2.0;
    static constexpr double historyDelaySeconds = 5.0;
    static constexpr double snapshotDelaySeconds = 1.0;
    static constexpr size_t historySlotCount = 9;
    // The notes of the panel's neutral group and of the winner slots.
    static constexpr std::string_view noBetText = "No bet this round";
    static constexpr std::string_view refusedText = "Your bets were not placed. Nothing was taken.";
    static constexpr std::string_view noWinnersText = "No winners this round";
    // What the panel calls each win number, in Spots order.
    static constexpr std::array<std::string_view, 10> itemNames = {
        "Carrot", "Papaya", "Cabbage", "Tomato", "Roll", "Hot dog", "Pizza", "Chicken", "All veg", "All non-veg"};
    // Winner cards show names up to this many characters.
    static constexpr size_t winnerNameLength = 18;

private:
    void ClearRoundPrefs() const;
    void FindLocalPlayer();
    void FillWinnerSlots();
    void ShowPanelFigures();
    void ShowHistory(const std::vector<int>& values);
    const std::string* PictureOf(int winNumber) const;
    void OnTimeUpMark();
    void OnCountDownStartMark();

    // The last result whose sequence began: the same result again is
    // dropped (logged once), so a flood of one result runs one sequence.
    boost::json::value shownResult;
    bool repeatLogged = false;
};

} // namespace Zorel::Gameplay
