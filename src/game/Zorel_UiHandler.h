#pragma once
// The game screen's table: the player's side of a round and the screen's
// own life.
//
// Sections: records · betting (chip choice, balance check, booking, sending
// the round's bets, the server's reply, joining a round in progress, the win
// pop-up) · screen (start, per-frame refresh, pause and network loss, exit,
// music, balance refresh, coin sellers, socket controls).
//
// Bets are stored per item the moment a chip is booked, so a client that
// restarts within the same round puts them back and sends them. The server's
// figure for the balance always wins over the client's own deductions.
// Main thread only.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <boost/describe/class.hpp>
#include <boost/json/value.hpp>

#include "engine/core/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/Notification.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/RichText.h"
#include "engine/core/ui/Text.h"
#include "net/socket/GameEnums.h"
#include "net/socket/GameRecords.h"

namespace Zorel::UI {

class Zorel_UiHandler : public Engine::Component {
public:
    // ---- Records.
    using bet_data = Zorel_UiHandler_bet_data;
    using bet_recieve_data = Zorel_UiHandler_bet_recieve_data;
    using DataB = Zorel_UiHandler_DataB;
    using Result = Zorel_UiHandler_Result;

    // The balance service's answer as the game screen reads it: the balance
    // as a number.
    struct BalanceREsponseResult {
        float currentBalance = 0;
        bool isCoinSeller = false;
        std::string name;
        std::string gameId;
        std::string storeId;
        BOOST_DESCRIBE_CLASS(BalanceREsponseResult, (), (currentBalance, isCoinSeller, name, gameId, storeId), (), ())
    };
    struct BalanceREsponse {
        int status = 0;
        std::string message;
        BalanceREsponseResult result;
        BOOST_DESCRIBE_CLASS(BalanceREsponse, (), (status, message, result), (), ())
    };

    static inline Engine::InstanceSlot<Zorel_UiHandler> Instance{"Zorel_UiHandler"};

    // ---- Betting state.
    // The selected chip; the scene gives the first one.
    Shared::Chip currentChip = Shared::Chip::Chip10;
    // One highlight and one label per chip button, in button order.
    std::vector<Engine::UI::Image*> chip_select;
    std::vector<Engine::UI::Text*> chip_select_text;
    // The balance as the client shows it.
    double balance = 0;
    // The live totals of this round per item, since the last countdown start.
    int CarrotBets = 0;
    int PapayaBets = 0;
    int CabbageBets = 0;
    int TomatoBets = 0;
    int RollBets = 0;
    int HotDogBets = 0;
    int PizzaBets = 0;
    int ChickenBets = 0;
    // The same eight totals by item (Spots 0..7).
    std::array<int, Zorel::Utility::kBetSpotCount> betsholder{};
    // A chip was placed since the last send (read by the coin seller rows).
    bool isBetPlaced = false;
    // The last send carried a positive total.
    bool isBetSentServer = false;
    // The last snapshot's round counter and seconds left.
    CurrentTimer currentTimer;
    // The server's round and the stored round at the last join (for the log).
    int NewServerRound = 0;
    int SavedServerRound = 0;
    // The server refused this round's bets (cleared at the next countdown
    // start), with its reason, so that the result can say nothing was taken.
    bool betsRefused = false;
    std::string refusalMessage;

    // ---- Set by the scene: the table's display.
    // Per-item labels of the live totals (hidden until the item gets a chip)
    // and their texts.
    std::vector<Engine::GameObject*> Bet_Text;
    Engine::UI::Text* CarrotBetsTxt = nullptr;
    Engine::UI::Text* PapayaBetsTxt = nullptr;
    Engine::UI::Text* CabbageBetsTxt = nullptr;
    Engine::UI::Text* TomatoBetsTxt = nullptr;
    Engine::UI::Text* RollBetsTxt = nullptr;
    Engine::UI::Text* HotDogBetsTxt = nullptr;
    Engine::UI::Text* PizzaBetsTxt = nullptr;
    Engine::UI::Text* ChickenBetsTxt = nullptr;
    // Per-item labels of the amounts put back after a restart, and texts.
    std::vector<Engine::GameObject*> Bet_TextGameobject;
    Engine::UI::Text* CarrotBetsTxt1 = nullptr;
    Engine::UI::Text* PapayaBetsTxt1 = nullptr;
    Engine::UI::Text* CabbageBetsTxt1 = nullptr;
    Engine::UI::Text* TomatoBetsTxt1 = nullptr;
    Engine::UI::Text* RollBetsTxt1 = nullptr;
    Engine::UI::Text* HotDogBetsTxt1 = nullptr;
    Engine::UI::Text* PizzaBetsTxt1 = nullptr;
    Engine::UI::Text* ChickenBetsTxt1 = nullptr;
    Engine::UI::Text* balanceTxt = nullptr;
    Engine::UI::RichText* BalanceTextPro = nullptr;
    // The low-balance message.
    Engine::GameObject* balanceBoxText = nullptr;
    // The win pop-up and its amount.
    Engine::GameObject* Win_Text_base = nullptr;
    Engine::UI::Text* Win_Amount_text = nullptr;

    // ---- Set by the scene: the screen.
    Engine::AudioSource* BgSound = nullptr;
    bool musicPlaying = false;
    Engine::GameObject* soundOn = nullptr;
    Engine::GameObject* soundOff = nullptr;
    // Covers the table while paused or offline; its icon and message say
    // which of the two it is.
    Engine::GameObject* pausePanel = nullptr;
    Engine::UI::Image* pauseIcon = nullptr;
    Engine::UI::Text* pauseMessage = nullptr;
    bool isPaused = false;
    // The network was found unreachable since the scene started.
    bool isInternetGone = false;
    // The coin seller list: the row template, the container and the rows.
    Engine::GameObject* content = nullptr;
    Engine::GameObject* target_panel = nullptr;
    std::vector<Engine::GameObject*> content_clones;
    // The panels the back key closes, in drawing order (the last one drawn
    // is closed first), each with what closing it means.
    struct ClosablePanel {
        Engine::GameObject* panel = nullptr;
        Engine::Callback<> close;
    };
    std::vector<ClosablePanel> closablePanels;

    // ---- Engine hooks.
    // Registers Instance, fixes portrait and keeps the screen awake.
    void Awake() override;
    void OnDestroy() override;
    // Reads the stored balance, selects chip 0, starts music and the
    // network watch, and subscribes the send to the timer.
    void Start() override;
    // Back key; writes the balance and the live totals to their labels.
    void Update() override;
    // To the background: cover, stop, clear, unsubscribe. Back: reload
    // through the launch screen.
    void OnApplicationPause(bool pauseStatus) override;

    // ---- Betting.
    // Selects the chip worth `val` and stores it for the next screen; any
    // other value changes nothing.
    void BetValueSelect(int val);
    // Moves the chip highlight to button `ind` (out of range: none lit).
    void ChipImgSelect(int ind);
    // True when the selected chip fits the balance; otherwise shows the
    // low-balance message for 1.3 s and answers false.
    bool IsEnoughBalancePresent();
    // Books one chip of currentChip on `spot` and stores the item's total.
    void AddBets(Zorel::Utility::Spots spot);
    // Clears the live totals and hides their labels.
    void ResetUi();
    // Hides the restored-amount labels.
    void ResetNewUI();
    // Routine: the low-balance message for 1.3 s of game time.
    Engine::Routine lowBal();
    // Routine: sends the round's bets once, then waits 0.5 s.
    Engine::Routine send();
    // Emits the live totals.
    void SendBets();
    // Emits the stored totals (after bets were put back).
    void SendBetsOnReconnect();
    // The server's answer to the bets: its balance wins; a refusal is shown.
    void BetRecieveData(const boost::json::value& o);
    // Joining: decides from the snapshot whether stored bets are put back.
    void OnCurrentTimerReceived(const boost::json::value& e);
    // Puts the stored bets of this round back on screen and off the balance.
    // Chips this screen had already taken off the balance go back on first,
    // so a second snapshot of the same round takes nothing off twice.
    void AutoBetApply();
    // Routine: "+ amount" for 2 s and the server's balance, for a win above 0.
    Engine::Routine WinAmount(double balance_win, double win_amount);
    // The shown balance counts up from `shownBefore` to `balance` over
    // balanceCountSeconds (a payout arriving); the balance itself is already
    // the new one. A later drop below `shownBefore` ends the count.
    void CountUpFrom(double shownBefore);
    static constexpr double balanceCountSeconds = 1.2;

    // ---- Screen.
    // Routine: the network watch, every 0.1 s of game time, for ever.
    Engine::Routine CheckInternetConnection();
    // Remembers the game for the next join and opens the exit popup.
    void ExitLobby();
    // Pauses or resumes the background music and swaps the icons.
    void soundONOFF();
    // Fetches the balance again for the stored player.
    void RefreshCoins();
    // Routine: posts the balance request to `URL` and applies a 200 answer.
    Engine::Routine GetDataApi(std::string URL, std::string userid);
    // Opens the coin seller list.
    void BuyCoin();
    // Routine on this screen: requests the coin sellers and adds their rows.
    Engine::Routine buyCoinAPi();
    // Destroys every coin seller row.
    void DestroyList();
    // Raise the socket's class-wide connect or close notification, if it
    // has subscribers.
    void OnSocketConnect();
    void OnSocketDisConnect();
    // Raises the request layer's join notification, if it has subscribers.
    void OnRegisterPlayer();

    // The back key: closes the exit popup or the topmost open panel, and
    // only on the bare table asks whether to leave.
    void OnBackKey();

    // ---- Read by tests and the other round parts.
    // The live total of item `spot` (0 outside 0..7).
    int ItemTotal(int spot) const;
    // The chips on the table that the server has not been sent yet, which
    // the shown balance already excludes.
    int64_t UnsentChips() const;

private:
    // Runs when the countdown shows "1": close the table, send once.
    void OnLastSecond();
    int* ItemTotalField(int spot);
    std::array<Engine::UI::Text*, Zorel::Utility::kBetSpotCount> LiveLabels() const;
    std::array<Engine::UI::Text*, Zorel::Utility::kBetSpotCount> RestoredLabels() const;
    void ShowBalance();
    void SwitchTableSpots(bool on) const;
    bet_data BetRecord(const std::array<int32_t, Zorel::Utility::kBetSpotCount>& totals) const;
    void EmitBets(const bet_data& record) const;
    void ReadStoredBalance();
    void RestoreStoredChip();
    void RemoveGameListeners() const;
    void ShowPausePanel(std::string_view icon, std::string_view message);
    void DropStoredBets(std::string_view notice);

    // What AutoBetApply put back per item, so that new chips on an item add
    // to the stored amount instead of replacing it until the resend.
    std::array<int32_t, Zorel::Utility::kBetSpotCount> restoredBets{};
    // AutoBetApply took the restored bets off the balance (it does not when
    // the server had them already).
    bool restoredTakenOff = false;
    // The running count of the shown balance: where it began and when (game
    // seconds); no count while countStartedAt is below 0.
    double countFrom = 0;
    double countStartedAt = -1;
};

} // namespace Zorel::UI
