#include "game/Zorel_UiHandler.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string_view>

#include "device/AndroidToastMsg.h"
#include "engine/base/Log.h"
#include "engine/base/Values.h"
#include "engine/core/Input.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/host/HostBridge.h"
#include "engine/http/MainClient.h"
#include "engine/json/Json.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/AndroidExit.h"
#include "game/BettingSpot.h"
#include "game/CoinSellerList.h"
#include "game/RoundBanner.h"
#include "game/UiSetters.h"
#include "game/Zorel_CardController.h"
#include "game/Zorel_RoundWinningHandler.h"
#include "game/Zorel_ServerRequest.h"
#include "game/Zorel_ServerResponse.h"
#include "game/Zorel_SocketHandler.h"
#include "game/Zorel_Timer.h"
#include "net/socket/Events.h"
#include "state/BalanceFigure.h"
#include "state/BalanceRequest.h"
#include "state/HostSettings.h"
#include "state/PrefKeys.h"

namespace Zorel::UI {

using Engine::Log;
using Engine::PlayerPrefs;
using Zorel::Utility::kBetSpotCount;

namespace {

constexpr double kLowBalanceSeconds = 1.3;
constexpr double kSendHoldSeconds = 0.5;
constexpr double kWinPopupSeconds = 2.0;
constexpr double kNetworkCheckSeconds = 0.1;
// After the network returns the screen waits before it restarts, so that a
// link that flickers back does not reload the client at once.
constexpr double kReloadAfterNetworkSeconds = 5.0;

// The chip values in button order, for the highlight of a stored chip.
constexpr std::array<int, 5> kChipValues = {10, 50, 100, 1000, 10000};

// What the pause panel says for each reason the table is covered.
constexpr std::string_view kPausedIcon = "pause_icon";
constexpr std::string_view kPausedMessage = "Game paused";
constexpr std::string_view kOfflineIcon = "no_network";
constexpr std::string_view kOfflineMessage = "No network. Reconnecting...";
constexpr std::string_view kBackOnlineMessage = "Back online. Rejoining...";

// What the player is told when stored bets could not be placed.
constexpr std::string_view kLateBetsNotice =
    "Your bets came too late for this round and were not placed. Nothing was charged.";
constexpr std::string_view kOldBetsNotice = "Your bets of an earlier round were not placed. Nothing was charged.";

// Log labels of the restored items, in item order.
constexpr std::array<std::string_view, kBetSpotCount> kRestoredLabels = {
    "carrot_total_bets: ", "PapayaBets: ", "CabbageBets: ", "TomatoBets: ",
    "RollBets: ",          "HotDogBets: ", "PizzaBets: ",   "ChickenBets: ",
};

// A float amount as the double it reads as, through its shortest text, so
// that 0.1f shows as 0.1 and not as 0.100000001490116.
double AsDouble(float value)
{
    if (!std::isfinite(value))
        return 0.0;
    return Engine::ParseDouble(Engine::FormatGeneral(value)).value_or(static_cast<double>(value));
}

// A balance as the float the store keeps: clamped first, since a double
// beyond the float range has no float value.
float ToStoredFloat(double value)
{
    if (std::isnan(value))
        return 0.0f;
    constexpr double largest = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(value, -largest, largest));
}

// The value at `path` inside `json`, or null when a step is missing.
const boost::json::value* ValueAt(const boost::json::value& json, std::initializer_list<std::string_view> path)
{
    const boost::json::value* at = &json;
    for (std::string_view key : path) {
        const auto* object = at->if_object();
        if (object == nullptr)
            return nullptr;
        at = object->if_contains(key);
        if (at == nullptr)
            return nullptr;
    }
    return at;
}

// The number at `path` inside `json`, or none when a step is missing or the
// value there is not a number.
std::optional<double> NumberAt(const boost::json::value& json, std::initializer_list<std::string_view> path)
{
    const boost::json::value* at = ValueAt(json, path);
    if (at == nullptr || !at->is_number())
        return std::nullopt;
    return at->to_number<double>();
}

// The live total fields in item order.
constexpr std::array<int Zorel_UiHandler::*, kBetSpotCount> kItemTotals = {
    &Zorel_UiHandler::CarrotBets, &Zorel_UiHandler::PapayaBets,  &Zorel_UiHandler::CabbageBets,
    &Zorel_UiHandler::TomatoBets, &Zorel_UiHandler::RollBets,    &Zorel_UiHandler::HotDogBets,
    &Zorel_UiHandler::PizzaBets,  &Zorel_UiHandler::ChickenBets,
};

int32_t StoredBet(int spot)
{
    const int32_t stored = PlayerPrefs::GetInt(PrefKeys::ItemBets[static_cast<size_t>(spot)]);
    return stored > 0 ? stored : 0;
}

int64_t StoredBetsSum()
{
    int64_t sum = 0;
    for (int spot = 0; spot < kBetSpotCount; ++spot)
        sum += StoredBet(spot);
    return sum;
}

// The string at `path` inside `json`, or none.
std::optional<std::string> StringAt(const boost::json::value& json, std::initializer_list<std::string_view> path)
{
    const boost::json::value* at = ValueAt(json, path);
    if (at == nullptr || !at->is_string())
        return std::nullopt;
    return std::string(at->get_string());
}

} // namespace

// ---- Engine hooks ---------------------------------------------------------------

void Zorel_UiHandler::Awake()
{
    Instance.Set(this);
    auto host = Engine::HostBridge::Current();
    host->SetOrientation(Engine::ScreenOrientation::Portrait);
    host->SetSleepTimeout(Engine::SleepTimeout::NeverSleep);
}

void Zorel_UiHandler::OnDestroy() { Instance.ClearIf(this); }

void Zorel_UiHandler::Start()
{
    ResetUi();
    if (auto* timer = Zorel::Gameplay::Zorel_Timer::Instance.Get())
        timer->startCountDown += Engine::Bind(this, &Zorel_UiHandler::OnLastSecond);
    ReadStoredBalance();
    ShowBalance();
    RestoreStoredChip();
    if (BgSound != nullptr)
        BgSound->Play();
    musicPlaying = true;
    StartCoroutine(CheckInternetConnection());
}

void Zorel_UiHandler::Update()
{
    if (Engine::Input::GetKeyDown(Engine::Key::Back) && Engine::HostBridge::Current()->BehavesAsAndroid())
        OnBackKey();
    ShowBalance();
    const auto labels = LiveLabels();
    for (int spot = 0; spot < kBetSpotCount; ++spot)
        SetText(labels[static_cast<size_t>(spot)], std::to_string(ItemTotal(spot)));
}

void Zorel_UiHandler::OnApplicationPause(bool pauseStatus)
{
    isPaused = pauseStatus;
    if (!pauseStatus) {
        // Back from the background the round may have moved on: restart
        // through the launch screen, whose join puts unsent bets back.
        Engine::SceneManager::LoadScene(0);
        return;
    }
    ShowPausePanel(kPausedIcon, kPausedMessage);
    StopAllCoroutines();
    ResetUi();
    RemoveGameListeners();
}

// ---- Betting --------------------------------------------------------------------

void Zorel_UiHandler::BetValueSelect(int val)
{
    auto chip = Shared::ToChip(val);
    if (!chip)
        return;
    currentChip = *chip;
    PlayerPrefs::SetInt(PrefKeys::SelectedChip, val);
}

void Zorel_UiHandler::ChipImgSelect(int ind)
{
    for (auto* highlight : chip_select) {
        if (highlight != nullptr)
            highlight->gameObject()->SetActive(false);
    }
    for (auto* label : chip_select_text) {
        if (label != nullptr)
            label->color = Engine::Color::Black();
    }
    if (ind < 0)
        return;
    const auto index = static_cast<size_t>(ind);
    if (index < chip_select.size() && chip_select[index] != nullptr)
        chip_select[index]->gameObject()->SetActive(true);
    if (index < chip_select_text.size() && chip_select_text[index] != nullptr)
        chip_select_text[index]->color = Engine::Color::White();
}

bool Zorel_UiHandler::IsEnoughBalancePresent()
{
    if (balance - static_cast<double>(currentChip) >= 0)
        return true;
    StartCoroutine(lowBal());
    return false;
}

void Zorel_UiHandler::AddBets(Zorel::Utility::Spots spot)
{
    const int index = static_cast<int>(spot);
    int* total = ItemTotalField(index);
    if (total == nullptr) {
        Log::Line("AddBets: no bet item " + std::to_string(index));
        return;
    }
    const int chip = static_cast<int>(currentChip);
    const int64_t next = int64_t{*total} + chip;
    // Until the restored bets are sent again, the stored key carries them
    // plus the new chips, so that no placed bet is lost.
    const bool restoring = PlayerPrefs::GetInt(PrefKeys::isReconnect) == 1;
    const int64_t stored = next + (restoring ? restoredBets[static_cast<size_t>(index)] : 0);
    if (stored > std::numeric_limits<int32_t>::max()) {
        Log::Line("AddBets: the total on item " + std::to_string(index) + " would pass the largest amount");
        return;
    }
    balance -= chip;
    PlayerPrefs::SetFloat(PrefKeys::nowcoins, ToStoredFloat(balance));
    *total = static_cast<int>(next);
    betsholder[static_cast<size_t>(index)] = *total;
    SetActive(At(Bet_Text, index), true);
    isBetPlaced = true;
    PlayerPrefs::SetInt(PrefKeys::isBetPlaced, 1);
    PlayerPrefs::SetInt(PrefKeys::ItemBets[static_cast<size_t>(index)], static_cast<int32_t>(stored));
    bookedThisRound.push_back(BookedChip{spot, chip});
}

void Zorel_UiHandler::ResetUi()
{
    bookedThisRound.clear();
    for (int spot = 0; spot < kBetSpotCount; ++spot)
        *ItemTotalField(spot) = 0;
    betsholder.fill(0);
    betsRefused = false;
    refusalMessage.clear();
    for (auto* label : Bet_Text)
        SetActive(label, false);
}

void Zorel_UiHandler::ResetNewUI()
{
    for (auto* label : Bet_TextGameobject)
        SetActive(label, false);
}

Engine::Routine Zorel_UiHandler::lowBal()
{
    SetActive(balanceBoxText, true);
    co_await Engine::WaitForSeconds(kLowBalanceSeconds);
    SetActive(balanceBoxText, false);
}

Engine::Routine Zorel_UiHandler::send()
{
    if (PlayerPrefs::GetInt(PrefKeys::isReconnect) == 1)
        SendBetsOnReconnect();
    else
        SendBets();
    co_await Engine::WaitForSeconds(kSendHoldSeconds);
}

void Zorel_UiHandler::SendBets()
{
    std::array<int32_t, kBetSpotCount> totals{};
    int64_t sum = 0;
    for (int spot = 0; spot < kBetSpotCount; ++spot) {
        totals[static_cast<size_t>(spot)] = ItemTotal(spot);
        sum += betsholder[static_cast<size_t>(spot)];
    }
    if (auto* result = Zorel::Gameplay::Zorel_RoundWinningHandler::Instance.Get())
        result->total_bet = static_cast<double>(sum);
    const bet_data record = BetRecord(totals);
    isBetSentServer = sum > 0;
    PlayerPrefs::SetInt(PrefKeys::isBetSentServer, isBetSentServer ? 1 : 0);
    if (isBetSentServer)
        PlayerPrefs::SetInt(PrefKeys::TotalBetServer, Engine::ClampToInt32(static_cast<double>(sum)));
    EmitBets(record);
    isBetPlaced = false;
}

void Zorel_UiHandler::SendBetsOnReconnect()
{
    std::array<int32_t, kBetSpotCount> totals{};
    int64_t sum = 0;
    for (int spot = 0; spot < kBetSpotCount; ++spot) {
        totals[static_cast<size_t>(spot)] = StoredBet(spot);
        sum += totals[static_cast<size_t>(spot)];
    }
    const bet_data record = BetRecord(totals);
    Log::Line("storeId: " + record.storeId);
    Log::Line("gameID: " + record.gameID);
    isBetSentServer = sum > 0;
    PlayerPrefs::SetInt(PrefKeys::isBetSentServer, isBetSentServer ? 1 : 0);
    if (isBetSentServer) {
        // The stored totals hold the restored bets and any chip added since,
        // so their sum is what this round's bet is.
        if (auto* result = Zorel::Gameplay::Zorel_RoundWinningHandler::Instance.Get())
            result->total_bet = static_cast<double>(sum);
        PlayerPrefs::SetInt(PrefKeys::TotalBetServer, Engine::ClampToInt32(static_cast<double>(sum)));
    }
    EmitBets(record);
    isBetPlaced = false;
    PlayerPrefs::SetInt(PrefKeys::isReconnect, 0);
    restoredBets.fill(0);
    restoredTakenOff = false;
}

void Zorel_UiHandler::BetRecieveData(const boost::json::value& o)
{
    // Only `data` is used, and each of its members is read on its own: a
    // refusal that carries no `result` must still reach the player.
    const auto* data = o.is_object() ? o.get_object().if_contains("data") : nullptr;
    if (data == nullptr || !data->is_object()) {
        Log::Line("OnBetsPlaced reply not read: no data in " + Engine::Json::Serialize(o));
        return;
    }
    // A reply without a figure leaves the balance alone rather than showing 0.
    if (auto figure = NumberAt(o, {"data", "result", "currentBalance"})) {
        const float current = ToStoredFloat(*figure);
        Log::Line("current coins - " + Engine::FormatGeneral(current));
        PlayerPrefs::SetFloat(PrefKeys::nowcoins, current);
        const double serverBalance = AsDouble(current);
        if (balance != serverBalance) {
            Log::Line("balance from server - " + Engine::FormatGeneral(serverBalance));
            balance = serverBalance;
        }
    } else {
        Log::Line("OnBetsPlaced reply without a balance: " + Engine::Json::Serialize(o));
    }
    const double status = NumberAt(o, {"data", "status"}).value_or(0);
    const std::string message = StringAt(o, {"data", "message"}).value_or(std::string());
    if (status == 200)
        Log::Line("200 - " + message);
    if (status == 400) {
        Log::Line("400 - " + message);
        AndroidToastMsg::ShowAndroidToastMessage(message.empty() ? std::string("Your bets were not placed") : message);
        // Only a send that carried chips makes a refused round of it.
        if (isBetSentServer) {
            betsRefused = true;
            refusalMessage = message;
        }
    }
}

void Zorel_UiHandler::OnCurrentTimerReceived(const boost::json::value& e)
{
    SwitchTableSpots(false);
    std::string error;
    auto snapshot = Engine::Json::Read<CurrentTimer>(e, Engine::Json::ReadMode::Plain, &error);
    if (!snapshot) {
        Log::Line("OnCurrentTimer not read: " + error);
        return;
    }
    currentTimer = *snapshot;
    NewServerRound = currentTimer.RoundCount;
    SavedServerRound = PlayerPrefs::GetInt(PrefKeys::RoundNumber);
    const std::string gameId = PlayerPrefs::GetString(PrefKeys::GameId);
    const std::string savedGameId = PlayerPrefs::GetString(PrefKeys::GameIdSaved);
    Log::Line("New server round - " + std::to_string(NewServerRound) + " , old saved round - " +
              std::to_string(SavedServerRound) + " , current game id " + gameId + " , saved game id " + savedGameId);

    if (SavedServerRound != currentTimer.RoundCount || gameId != savedGameId) {
        // The stored bets belong to a round that is over: the server either
        // took them then or never will, so they must not come back later.
        DropStoredBets(kOldBetsNotice);
        PlayerPrefs::SetInt(PrefKeys::RoundNumber, currentTimer.RoundCount);
        Log::Line("different game running RoundNumber - " + std::to_string(currentTimer.RoundCount));
        return;
    }
    Log::Line("same game running RoundNumber - " + std::to_string(SavedServerRound) + " Saved game id - " +
              savedGameId);
    const int32_t placed = PlayerPrefs::GetInt(PrefKeys::isBetPlaced);
    const std::string secondsLeft = std::to_string(currentTimer.gametimer);
    if (placed == 1 && currentTimer.gametimer > 1) {
        Log::Line("Time available - " + secondsLeft);
        AutoBetApply();
    } else if (placed == 1) {
        Log::Line("Time not available - " + secondsLeft);
        // Bets that went out before the restart are the server's to settle.
        if (PlayerPrefs::GetInt(PrefKeys::isBetSentServer) != 1)
            DropStoredBets(kLateBetsNotice);
    } else {
        Log::Line("else stop here \n isBetPlaced - " + std::to_string(placed) + " And isBetSentServer - " +
                  std::to_string(PlayerPrefs::GetInt(PrefKeys::isBetSentServer)));
    }
}

void Zorel_UiHandler::AutoBetApply()
{
    PlayerPrefs::SetInt(PrefKeys::isReconnect, 1);
    Log::Line("==== AutoBetApply ===== ");
    // Whatever this screen had taken off for the round comes back first: the
    // stored totals hold all of it.
    balance += static_cast<double>(UnsentChips());
    // Bets the server already took are in the balance the launch fetched;
    // they are shown again and resent (the server keeps the larger total),
    // but not taken off a second time.
    restoredTakenOff = PlayerPrefs::GetInt(PrefKeys::isBetSentServer) != 1;
    const auto labels = RestoredLabels();
    int64_t sum = 0;
    for (int spot = 0; spot < kBetSpotCount; ++spot) {
        const auto index = static_cast<size_t>(spot);
        const int32_t stored = StoredBet(spot);
        restoredBets[index] = stored;
        if (stored <= 0)
            continue;
        SetActive(At(Bet_TextGameobject, spot), true);
        SetText(labels[index], std::to_string(stored));
        if (restoredTakenOff)
            balance -= stored;
        sum += stored;
        Log::Line(std::string(kRestoredLabels[index]) + std::to_string(stored));
    }
    isBetPlaced = true;
    ShowBalance();
    if (auto* result = Zorel::Gameplay::Zorel_RoundWinningHandler::Instance.Get())
        result->total_bet = static_cast<double>(sum);
    Log::Line("Balance after rebetss - " + Engine::FormatGeneral(balance) + " , balanceTxt.text - " +
              (balanceTxt != nullptr ? balanceTxt->text : std::string()) + " ,  total bet - " +
              Engine::FormatGeneral(static_cast<double>(sum)));
    IsEnoughBalancePresent();
}

Engine::Routine Zorel_UiHandler::WinAmount(double balance_win, double win_amount)
{
    if (win_amount <= 0)
        co_return;
    if (Win_Amount_text != nullptr)
        Win_Amount_text->text = "+ " + Engine::FormatGeneral(win_amount);
    // A round that opened meanwhile has the screen: the pop-up would cover
    // its countdown (the payout is on the balance all the same).
    if (!RoundBanner::TableOpen())
        SetActive(Win_Text_base, true);
    balance = balance_win;
    co_await Engine::WaitForSeconds(kWinPopupSeconds);
    SetActive(Win_Text_base, false);
}

// ---- Screen ---------------------------------------------------------------------

Engine::Routine Zorel_UiHandler::CheckInternetConnection()
{
    for (;;) {
        // The wait comes first: a fresh watch started from inside a check
        // must not check (and restart itself) again within the same call.
        co_await Engine::WaitForSeconds(kNetworkCheckSeconds);
        if (!Engine::HostBridge::Current()->IsReachable()) {
            Log::Line("1 . NotReachable=====");
            if (!isInternetGone) {
                ShowPausePanel(kOfflineIcon, kOfflineMessage);
                StopAllCoroutines();
                StartCoroutine(CheckInternetConnection());
                isInternetGone = true;
                Log::Line("3 . NotReachable=====");
            }
            Log::Line("4 . NotReachable=====");
            continue;
        }
        if (!isInternetGone)
            continue;
        Log::Line("Reachable Exit lobby and relaod=====");
        ShowPausePanel(kOfflineIcon, kBackOnlineMessage);
        RemoveGameListeners();
        co_await Engine::WaitForSeconds(kReloadAfterNetworkSeconds);
        Log::Line("Now loading new scene....");
        Engine::SceneManager::LoadScene(0);
    }
}

void Zorel_UiHandler::ExitLobby()
{
    PlayerPrefs::SetString(PrefKeys::GameIdSaved, PlayerPrefs::GetString(PrefKeys::GameId));
    if (auto* exit = AndroidExit::instance.Get())
        exit->onExitpopup();
}

void Zorel_UiHandler::soundONOFF()
{
    if (musicPlaying) {
        if (BgSound != nullptr)
            BgSound->Pause();
        SetActive(soundOff, true);
        SetActive(soundOn, false);
        musicPlaying = false;
        return;
    }
    if (BgSound != nullptr)
        BgSound->UnPause();
    SetActive(soundOff, false);
    SetActive(soundOn, true);
    musicPlaying = true;
}

void Zorel_UiHandler::RefreshCoins()
{
    StartCoroutine(
        GetDataApi(HostSettings::Current().BalanceBase() + "/auth/login", PlayerPrefs::GetString(PrefKeys::userId)));
}

Engine::Routine Zorel_UiHandler::GetDataApi(std::string URL, std::string userid)
{
    auto transfer = Engine::Http::Start(BalanceRequest(std::move(URL), std::move(userid)));
    co_await Engine::WaitFor(transfer);

    const auto& response = transfer->GetResponse();
    if (!response.Succeeded()) {
        Log::Line(response.error);
        co_return;
    }
    std::string error;
    auto body = Engine::Json::Parse(response.body, &error);
    std::optional<BalanceREsponse> answer;
    if (body)
        answer = Engine::Json::Read<BalanceREsponse>(*body, Engine::Json::ReadMode::Plain, &error);
    if (!answer) {
        Log::Line("Balance answer not read: " + error);
        co_return;
    }
    Log::Line("result   " + std::to_string(answer->status));
    if (answer->status != 200) {
        Log::Line("Error Retriving Data");
        co_return;
    }
    Log::Line("Data Recieved successfully.... " + response.body);
    // An answer without a figure keeps the balance shown instead of a 0.
    const auto sent = NumberAt(*body, {"result", "currentBalance"});
    if (!sent) {
        Log::Line("Balance answer without a balance: " + response.body);
        co_return;
    }
    // A figure that cannot be shown as sent is refused; the last good one stays.
    const auto figure = BalanceFigure::Checked(*sent, "balance refresh");
    if (!figure)
        co_return;
    PlayerPrefs::SetFloat(PrefKeys::currentBalance, *figure);
    // The server does not know the chips on the table yet: they stay off the
    // shown balance, or the player could bet the same coins twice.
    balance = AsDouble(*figure) - static_cast<double>(UnsentChips());
}

void Zorel_UiHandler::BuyCoin() { StartCoroutine(buyCoinAPi()); }

Engine::Routine Zorel_UiHandler::buyCoinAPi()
{
    // The routine runs on this screen, so a pause stops a request in flight.
    return CoinSellerList::buyCoinAPi(content, target_panel, &content_clones);
}

void Zorel_UiHandler::DestroyList() { CoinSellerList::DestroyList(content_clones); }

void Zorel_UiHandler::OnSocketConnect() { Zorel::ServerStuff::Zorel_SocketHandler::RaiseSocketConnect(); }

void Zorel_UiHandler::OnSocketDisConnect() { Zorel::ServerStuff::Zorel_SocketHandler::RaiseSocketDisconnect(); }

void Zorel_UiHandler::OnRegisterPlayer()
{
    auto& join = Zorel::ServerStuff::Zorel_ServerRequest::onJoinGame;
    if (!join.Empty())
        join.Invoke();
}

int Zorel_UiHandler::ItemTotal(int spot) const
{
    return Zorel::Utility::IsBetSpot(spot) ? this->*kItemTotals[static_cast<size_t>(spot)] : 0;
}

int64_t Zorel_UiHandler::UnsentChips() const
{
    if (!isBetPlaced)
        return 0;
    int64_t sum = 0;
    for (int spot = 0; spot < kBetSpotCount; ++spot) {
        sum += ItemTotal(spot);
        if (restoredTakenOff)
            sum += restoredBets[static_cast<size_t>(spot)];
    }
    return sum;
}

void Zorel_UiHandler::OnBackKey()
{
    auto* exit = AndroidExit::instance.Get();
    if (exit != nullptr && exit->isExit) {
        exit->onNoExit();
        return;
    }
    for (auto it = closablePanels.rbegin(); it != closablePanels.rend(); ++it) {
        if (it->panel == nullptr || !it->panel->activeInHierarchy())
            continue;
        it->close();
        return;
    }
    ExitLobby();
}

// ---- Helpers --------------------------------------------------------------------

void Zorel_UiHandler::OnLastSecond()
{
    // From the send on, the server may hold these chips: none is taken back.
    bookedThisRound.clear();
    SwitchTableSpots(false);
    StartCoroutine(send());
}

int* Zorel_UiHandler::ItemTotalField(int spot)
{
    return Zorel::Utility::IsBetSpot(spot) ? &(this->*kItemTotals[static_cast<size_t>(spot)]) : nullptr;
}

std::array<Engine::UI::Text*, kBetSpotCount> Zorel_UiHandler::LiveLabels() const
{
    return {CarrotBetsTxt, PapayaBetsTxt, CabbageBetsTxt, TomatoBetsTxt,
            RollBetsTxt,   HotDogBetsTxt, PizzaBetsTxt,   ChickenBetsTxt};
}

std::array<Engine::UI::Text*, kBetSpotCount> Zorel_UiHandler::RestoredLabels() const
{
    return {CarrotBetsTxt1, PapayaBetsTxt1, CabbageBetsTxt1, TomatoBetsTxt1,
            RollBetsTxt1,   HotDogBetsTxt1, PizzaBetsTxt1,   ChickenBetsTxt1};
}

void Zorel_UiHandler::CountUpFrom(double shownBefore)
{
    if (!(shownBefore < balance))
        return;
    countFrom = shownBefore;
    countStartedAt = Engine::Time::timeAsDouble();
}

void Zorel_UiHandler::ShowBalance()
{
    double shown = balance;
    if (countStartedAt >= 0) {
        const double t = (Engine::Time::timeAsDouble() - countStartedAt) / balanceCountSeconds;
        if (t >= 1.0 || balance <= countFrom)
            countStartedAt = -1;
        else // Whole coins while counting, eased out so that it settles on the figure.
            shown = std::floor(countFrom + (balance - countFrom) * (1.0 - (1.0 - t) * (1.0 - t)));
    }
    const std::string text = Engine::FormatGeneral(shown);
    SetText(balanceTxt, text);
    SetText(BalanceTextPro, text);
}

void Zorel_UiHandler::SwitchTableSpots(bool on) const
{
    if (auto* cards = Zorel::Gameplay::Zorel_CardController::Instance.Get())
        BettingSpot::SwitchSpots(cards->TableObjs, on);
}

Zorel_UiHandler::bet_data Zorel_UiHandler::BetRecord(const std::array<int32_t, kBetSpotCount>& totals) const
{
    bet_data record;
    record.userId = PlayerPrefs::GetString(PrefKeys::userId);
    record.gameID = PlayerPrefs::GetString(PrefKeys::GameId);
    record.storeId = PlayerPrefs::GetString(PrefKeys::storeId);
    record.carrot_total_bets = totals[0];
    record.papaya_total_bets = totals[1];
    record.cabbage_total_bets = totals[2];
    record.tomato_total_bets = totals[3];
    record.roll_total_bets = totals[4];
    record.hotdog_total_bets = totals[5];
    record.pizza_total_bets = totals[6];
    record.chicken_total_bets = totals[7];
    return record;
}

void Zorel_UiHandler::EmitBets(const bet_data& record) const
{
    Zorel::ServerStuff::Zorel_SocketHandler::EmitToServer(Zorel::Utility::Events::OnBetsPlaced,
                                                          Engine::Json::ToValue(record));
}

void Zorel_UiHandler::ReadStoredBalance()
{
    const std::string text = PlayerPrefs::GetString(PrefKeys::currentBalance);
    const auto value = Engine::ParseDouble(text);
    // The launch always stores a figure first; anything else keeps the
    // balance shown and says what was found.
    if (!value || !std::isfinite(*value)) {
        Log::Line("currentBalance is not a number: \"" + text + "\"");
        return;
    }
    balance = *value;
}

void Zorel_UiHandler::RestoreStoredChip()
{
    const int32_t stored = PlayerPrefs::GetInt(PrefKeys::SelectedChip);
    const auto* found = std::find(kChipValues.begin(), kChipValues.end(), stored);
    if (found == kChipValues.end()) {
        if (PlayerPrefs::HasKey(PrefKeys::SelectedChip))
            Log::Line("SelectedChip is not a chip: " + std::to_string(stored));
        ChipImgSelect(0);
        return;
    }
    currentChip = static_cast<Shared::Chip>(stored);
    ChipImgSelect(static_cast<int>(found - kChipValues.begin()));
}

void Zorel_UiHandler::ShowPausePanel(std::string_view icon, std::string_view message)
{
    SetActive(pausePanel, true);
    if (pauseIcon != nullptr)
        pauseIcon->sprite = std::string(icon);
    if (pauseMessage != nullptr)
        pauseMessage->text = std::string(message);
}

void Zorel_UiHandler::DropStoredBets(std::string_view notice)
{
    // Bets that went out are the server's to settle; only bets it never got
    // are news to the player.
    const bool unsent = PlayerPrefs::GetInt(PrefKeys::isBetPlaced) == 1 &&
                        PlayerPrefs::GetInt(PrefKeys::isBetSentServer) != 1 && StoredBetsSum() > 0;
    if (unsent) {
        Log::Line("Stored bets not placed: " + std::to_string(StoredBetsSum()));
        AndroidToastMsg::ShowAndroidToastMessage(std::string(notice));
    }
    PlayerPrefs::SetInt(PrefKeys::isBetPlaced, 0);
    PlayerPrefs::SetInt(PrefKeys::isBetSentServer, 0);
    PlayerPrefs::SetInt(PrefKeys::isReconnect, 0);
    for (std::string_view key : PrefKeys::ItemBets)
        PlayerPrefs::SetInt(key, 0);
}

void Zorel_UiHandler::RemoveGameListeners() const
{
    if (auto* response = Zorel::ServerStuff::Zorel_ServerResponse::Instance.Get()) {
        response->removeSocketListener();
        return;
    }
    Log::Line("Zorel_ServerResponse.Instance is absent: game listeners not removed");
}

// ---- Taking chips back --------------------------------------------------------------

bool Zorel_UiHandler::UndoLastBet()
{
    if (bookedThisRound.empty())
        return false;
    const BookedChip chip = bookedThisRound.back();
    bookedThisRound.pop_back();
    TakeBack(chip);
    return true;
}

bool Zorel_UiHandler::ClearRoundBets()
{
    if (bookedThisRound.empty())
        return false;
    while (!bookedThisRound.empty()) {
        const BookedChip chip = bookedThisRound.back();
        bookedThisRound.pop_back();
        TakeBack(chip);
    }
    return true;
}

// AddBets backwards: the live total, the stored key (which may also carry
// restored amounts) and the balance.
void Zorel_UiHandler::TakeBack(const BookedChip& chip)
{
    const int index = static_cast<int>(chip.spot);
    int* total = ItemTotalField(index);
    if (total == nullptr || *total < chip.coins)
        return;
    *total -= chip.coins;
    betsholder[static_cast<size_t>(index)] = *total;
    if (*total == 0)
        SetActive(At(Bet_Text, index), false);
    balance += chip.coins;
    PlayerPrefs::SetFloat(PrefKeys::nowcoins, ToStoredFloat(balance));
    const int32_t stored = std::max(0, StoredBet(index) - chip.coins);
    PlayerPrefs::SetInt(PrefKeys::ItemBets[static_cast<size_t>(index)], stored);
    bool anyStored = false;
    for (int spot = 0; spot < kBetSpotCount; ++spot)
        anyStored = anyStored || StoredBet(spot) > 0;
    // Nothing left to put back after a restart.
    if (!anyStored) {
        isBetPlaced = false;
        PlayerPrefs::SetInt(PrefKeys::isBetPlaced, 0);
    }
}

} // namespace Zorel::UI
