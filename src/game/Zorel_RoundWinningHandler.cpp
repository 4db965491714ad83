/*
 * Plays out a round result on the game screen. OnWin drops a repeat, clears the round's stored
 * bets, keeps the parsed record in player and settles the local player's figures and the table's
 * balance at once. The slower part runs in coroutines: the ring and panel, the history strip and
 * the winner pictures. The ring sequence reads win_no, win_amount and total_bet from the members
 * after its waits, so FindLocalPlayer has to run before it starts. SetWinNumbers fills the same
 * strip from a join snapshot.
 */
#include "game/Zorel_RoundWinningHandler.h"

#include <algorithm>
#include <array>
#include <limits>

#include "engine/base/Log.h"
#include "engine/base/Values.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/Text.h"
#include "engine/json/Json.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/DisplayName.h"
#include "game/PictureSlot.h"
#include "game/UiSetters.h"
#include "game/Zorel_CardController.h"
#include "game/Zorel_Timer.h"
#include "game/Zorel_UiHandler.h"
#include "net/socket/GameEnums.h"
#include "net/socket/Utility.h"
#include "state/PrefKeys.h"

namespace Zorel::Gameplay {

using Zorel::UI::At;
using Zorel::UI::SetActive;
using Zorel::UI::SetSprite;
using Zorel::UI::SetText;

void Zorel_RoundWinningHandler::Awake() { Instance.Set(this); }

void Zorel_RoundWinningHandler::OnDestroy() { Instance.ClearIf(this); }

void Zorel_RoundWinningHandler::Start()
{
    // Assigned, not added: the mark is the only subscriber left on both.
    Zorel_Timer* timer = Zorel_Timer::Instance.GetOrLog();
    // Without a timer neither mark is bound, and isTimeUp keeps its initial false.
    if (timer == nullptr)
        return;
    timer->onTimeUp = Engine::Bind(this, &Zorel_RoundWinningHandler::OnTimeUpMark);
    timer->onCountDownStart = Engine::Bind(this, &Zorel_RoundWinningHandler::OnCountDownStartMark);
}

void Zorel_RoundWinningHandler::OnTimeUpMark() { isTimeUp = true; }

void Zorel_RoundWinningHandler::OnCountDownStartMark() { isTimeUp = false; }

const std::string* Zorel_RoundWinningHandler::PictureOf(int winNumber) const
{
    // Two separate checks: the number must be a known spot, and the scene's picture list may be
    // shorter than the spots. The result points into Imgs, so it holds only until that list
    // changes.
    if (!Zorel::Utility::ToSpots(winNumber) || static_cast<size_t>(winNumber) >= Imgs.size())
        return nullptr;
    return &Imgs[static_cast<size_t>(winNumber)];
}

// ---- A result --------------------------------------------------------------

void Zorel_RoundWinningHandler::OnWin(std::string_view o)
{
    // Text that is no JSON reads as no record, after the round's resets.
    auto parsed = Engine::Json::Parse(o);
    OnWin(parsed ? *parsed : boost::json::value());
}

void Zorel_RoundWinningHandler::OnWin(const boost::json::value& o)
{
    // The same result again (a server that repeats or floods) would clear
    // the stored bets again and restart the needle and the panel: it runs
    // once. A different result, even for the same round, runs as always.
    if (o.is_object() && o == shownResult) {
        if (!repeatLogged)
            Engine::Log::Line("Zorel_RoundWinningHandler: the same result came again; it is shown once");
        repeatLogged = true;
        return;
    }
    // Done before the record is parsed, so even an unreadable result ends the round and leaves no
    // old chips in the preferences.
    ClearRoundPrefs();
    if (auto* timer = Zorel_Timer::Instance.GetOrLog())
        timer->is_a_FirstRound = false;

    std::string error;
    auto record = Engine::Json::Read<Root>(o, Engine::Json::ReadMode::Plain, &error);
    if (!record) {
        Engine::Log::Line("Zorel_RoundWinningHandler: unreadable result: " + error);
        return;
    }
    player = std::move(*record);
    // Remembered only once the record has parsed. An unreadable result is therefore not taken for
    // a repeat when it comes again, and the log flag starts anew for each result shown.
    shownResult = o;
    repeatLogged = false;
    // The next round's number, unless the counter has nowhere left to go.
    if (player.RoundCount < std::numeric_limits<int32_t>::max())
        Engine::PlayerPrefs::SetInt(PrefKeys::RoundNumber, player.RoundCount + 1);
    else
        Engine::Log::Line("Zorel_RoundWinningHandler: round counter at its end: " + std::to_string(player.RoundCount));

    // Sets win_no and the amounts that the next steps and the ring sequence read, so it has to
    // come before them.
    FindLocalPlayer();
    if (Zorel::Utility::ToSpots(win_no))
        StartCoroutine(ShowWinningRing(At(WinningRing, win_no)));
    else
        Engine::Log::Line("Invalid Win No");
    // The routine takes its own copy of the list, because player may hold a later result by the
    // time its delay ends.
    StartCoroutine(mySpinComplete(player.previousWin_single));
    FillWinnerSlots();
    if (auto* table = Zorel::UI::Zorel_UiHandler::Instance.GetOrLog())
        table->ResetNewUI();
}

void Zorel_RoundWinningHandler::ClearRoundPrefs() const
{
    Engine::PlayerPrefs::SetInt(PrefKeys::isBetPlaced, 0);
    Engine::PlayerPrefs::SetInt(PrefKeys::isBetSentServer, 0);
    for (std::string_view key : PrefKeys::ItemBets)
        Engine::PlayerPrefs::SetInt(key, 0);
    // The zeros are flushed at once, so a restart right after the result does not bring the old
    // chips back.
    Engine::PlayerPrefs::Save();
}

void Zorel_RoundWinningHandler::FindLocalPlayer()
{
    // Taken before the search, since the drawn item is shown even to a player who is not in the
    // list.
    win_no = player.winNo;
    const std::string self = Engine::PlayerPrefs::GetString(PrefKeys::userId);
    const auto entry = std::find_if(player.userIds.begin(), player.userIds.end(),
                                    [&](const UserId& candidate) { return candidate.userId == self; });
    if (entry == player.userIds.end()) {
        // Not in the list: the server took no bet of this player this round,
        // whatever the table sent, so the panel shows no stake.
        win_amount = 0;
        total_bet = 0;
        return;
    }
    if (auto balance = Engine::ParseDouble(entry->balance)) {
        if (auto* table = Zorel::UI::Zorel_UiHandler::Instance.GetOrLog()) {
            // Kept before the overwrite, as the count-up needs the old figure: with 900 before, a
            // new balance of 1000 and a win, the display counts from 900 while the balance is
            // already 1000.
            const double before = table->balance;
            table->balance = *balance;
            // A payout is counted up on screen; the figure itself is final.
            if (entry->win > 0)
                table->CountUpFrom(before);
        }
    } else {
        // The table keeps its balance, but the win and the bet below are still taken from the
        // entry.
        Engine::Log::Line("Zorel_RoundWinningHandler: balance is not a number: " + entry->balance);
    }
    win_amount = entry->win;
    total_bet = entry->bat;
}

void Zorel_RoundWinningHandler::FillWinnerSlots()
{
    winnerNames.clear();
    DpUrl.clear();
    Winamount.clear();
    for (Engine::GameObject* slot : TopWinner3)
        SetActive(slot, false);
    // The note is shown first and hidden by the first winner found, so an empty list needs no case
    // of its own.
    SetActive(noWinText, true);
    if (noWinText != nullptr) {
        if (auto* note = noWinText->GetComponent<Engine::UI::Text>())
            note->text = noWinnersText;
    }
    // The server's first three entries that won something, in its order:
    // a player who won nothing is no winner to show.
    for (const UserId& entry : player.userIds) {
        if (winnerNames.size() == 3)
            break;
        // Written as a negation so that a win that is not a number is skipped as well.
        if (!(entry.win > 0))
            continue;
        SetActive(noWinText, false);
        // The number of names so far is the index of the next free slot, so it has to be read
        // before the push below. With wins of 0, 50 and 20, the second entry takes slot 0 and the
        // third slot 1.
        SetActive(At(TopWinner3, static_cast<int>(winnerNames.size())), true);
        winnerNames.push_back(entry.user.name);
        DpUrl.push_back(entry.user.profile_pic);
        Winamount.push_back(entry.win);
    }
    SetWinnersData(winnerNames, DpUrl, Winamount);
}

// ---- The result sequence ------------------------------------------------------

Engine::Routine Zorel_RoundWinningHandler::ShowWinningRing(Engine::GameObject* ring)
{
    // The ring may be destroyed during the waits below. The weak reference is asked again at each
    // step instead of holding a raw pointer across them.
    Engine::WeakRef<Engine::GameObject> blink(ring);
    if (auto* timer = Zorel_Timer::Instance.Get())
        SetActive(timer->waitForBetScreen, false);
    // The panel waits for the card blink to finish, so the drawn item is not given away early.
    if (auto* wheel = Zorel_CardController::Instance.GetOrLog())
        co_await wheel->CardsBlink(win_no);

    // Fields are read at each step: a later result overrides this one's figures.
    if (const std::string* picture = PictureOf(win_no)) {
        SetSprite(Win_Image, *picture);
        SetSprite(Win_Image_other, *picture);
        SetText(Win_Item_text, std::string(itemNames[static_cast<size_t>(win_no)]));
    }
    ShowPanelFigures();
    SetActive(Win_Panel, true);

    // Shown at 0, 0.8, 2.0 and 2.8 s; hidden at 0.4, 1.2 and 2.4 s.
    static constexpr bool schedule[] = {true, false, true, false, false, true, false, true};
    // Seven steps of 0.4 s put the last change at 2.8 s. The final hold of 2.0 s keeps the ring
    // lit and the panel open until 4.8 s. The two false entries in a row make the longer gap from
    // 1.2 to 2.0 s.
    for (size_t step = 0; step < std::size(schedule); ++step) {
        SetActive(blink.Get(), schedule[step]);
        co_await Engine::WaitForSeconds(step + 1 < std::size(schedule) ? blinkStepSeconds : blinkLastHoldSeconds);
    }
    SetActive(blink.Get(), false);

    // Started without waiting for it, so the panel closes while the table shows the win. The
    // balance passed is the one FindLocalPlayer already set, with the payout in it.
    if (auto* table = Zorel::UI::Zorel_UiHandler::Instance.GetOrLog())
        StartCoroutine(table->WinAmount(table->balance, win_amount));
    SetActive(Win_Panel, false);
    total_bet = 0;
    if (auto* wheel = Zorel_CardController::Instance.Get()) {
        // Checked again, because win_no may by now belong to a later result than the one that
        // started this routine.
        if (Zorel::Utility::ToSpots(win_no)) {
            if (Engine::UI::Image* highlight = At(wheel->owlimages, win_no))
                highlight->gameObject()->SetActive(false);
        }
    }
}

void Zorel_RoundWinningHandler::ShowPanelFigures()
{
    // All three groups go off first, so exactly one is left showing, whichever branch follows and
    // whatever the last round showed.
    SetActive(win_amount_desc, false);
    SetActive(No_Win_Description, false);
    SetActive(No_Bet_Description, false);
    // Any payout counts as a win, even one below the stake: a bet of 50 that pays 30 shows the win
    // group with both figures. A bet of 50 that pays 0 shows the loss group.
    if (win_amount > 0) {
        SetText(Win_amount_text, Engine::FormatGeneral(win_amount));
        SetText(Total_Bet_text, Engine::FormatGeneral(total_bet));
        SetActive(win_amount_desc, true);
        return;
    }
    if (total_bet > 0) {
        SetText(Lost_amount_text, Engine::FormatGeneral(total_bet));
        SetText(Lost_Bet_text, Engine::FormatGeneral(total_bet));
        SetActive(No_Win_Description, true);
        return;
    }
    // Nothing was staked: no loss to show. A round whose bets the server
    // refused says so, since the player did place chips.
    const auto* table = Zorel::UI::Zorel_UiHandler::Instance.Get();
    if (table != nullptr && table->betsRefused)
        SetText(No_Bet_text, table->refusalMessage.empty() ? std::string(refusedText)
                                                           : std::string(refusedText) + "\n" + table->refusalMessage);
    else
        SetText(No_Bet_text, std::string(noBetText));
    SetActive(No_Bet_Description, true);
}

// ---- History strip ---------------------------------------------------------------

void Zorel_RoundWinningHandler::ShowHistory(const std::vector<int>& values)
{
    // The shortest of the three decides: 12 values with nine slots in the scene show nine, and 4
    // values fill only the first four.
    const size_t shown = std::min({values.size(), historySlotCount, previousWins.size()});
    for (size_t i = 0; i < shown; ++i) {
        const std::string* picture = PictureOf(values[i]);
        if (picture == nullptr) {
            Engine::Log::Line("Zorel_RoundWinningHandler: history value out of range: " + std::to_string(values[i]));
            // The slot is passed over, not closed up, so the later values keep their own places in
            // the strip.
            continue;
        }
        if (Engine::UI::Image* slot = previousWins[i]) {
            slot->sprite = *picture;
            slot->gameObject()->SetActive(true);
        }
    }
}

Engine::Routine Zorel_RoundWinningHandler::mySpinComplete(std::vector<int> previousWinsList)
{
    co_await Engine::WaitForSeconds(historyDelaySeconds);
    // An empty list leaves the strip as it stands instead of blanking it.
    if (previousWinsList.empty())
        co_return;
    PreviousWinValue = std::move(previousWinsList);
    // The list comes oldest first and slot 0 shows the newest: {3, 7, 1} becomes {1, 7, 3}.
    std::reverse(PreviousWinValue.begin(), PreviousWinValue.end());
    // ShowHistory only turns slots on, so without this a shorter list would leave old pictures
    // behind the new ones.
    for (Engine::UI::Image* slot : previousWins) {
        if (slot != nullptr)
            slot->gameObject()->SetActive(false);
    }
    ShowHistory(PreviousWinValue);
}

// The payload is taken by value, so it lives in the routine through the delay after the caller's
// own copy is gone.
Engine::Routine Zorel_RoundWinningHandler::SetWinNumbers(boost::json::value o)
{
    co_await Engine::WaitForSeconds(snapshotDelaySeconds);
    auto snapshot = Zorel::Utility::Utility::GetObjectOfType<InitialData>(o);
    if (!snapshot)
        co_return;
    SetText(TodayWinText, Engine::FormatGeneral(snapshot->currentWin));
    std::vector<int>& wins = snapshot->previousWins;
    // The newest nine, the server listing oldest first.
    if (wins.size() > historySlotCount)
        wins.erase(wins.begin(), wins.end() - static_cast<std::ptrdiff_t>(historySlotCount));
    // From 12 values the first three are gone by now. The cut has to come before the reversal, or
    // it would drop the newest instead of the oldest.
    PreviousWinValue = std::move(wins);
    std::reverse(PreviousWinValue.begin(), PreviousWinValue.end());
    ShowHistory(PreviousWinValue);
}

// ---- Winner slots ------------------------------------------------------------------

void Zorel_RoundWinningHandler::SetWinnersData(std::vector<std::string> names, std::vector<std::string> dpUrl,
                                               std::vector<double> winAmount)
{
    const std::array<Engine::UI::Text*, 3> nameLabels{Winner1Name, Winner2Name, Winner3Name};
    const std::array<Engine::UI::Text*, 3> amountLabels{Winner1WinCoins, Winner2WinCoins, Winner3WinCoins};
    const std::array<Engine::UI::Image*, 3> pictures{Winner1Dp, Winner2Dp, Winner3Dp};
    // The names decide how many slots are filled, three at most; slots beyond that are not touched
    // here, as FillWinnerSlots has already hidden them.
    const size_t filled = std::min(names.size(), nameLabels.size());
    for (size_t i = 0; i < filled; ++i) {
        SetText(nameLabels[i], Zorel::UI::DisplayName(names[i], winnerNameLength));
        // The three lists come in parallel; a shorter one leaves its part as it was.
        if (i < winAmount.size())
            SetText(amountLabels[i], Engine::FormatGeneral(winAmount[i]));
        // Each picture loads in its own routine, so a slow one holds up neither the names and
        // amounts nor the other pictures.
        if (i < dpUrl.size())
            StartCoroutine(SetImageFromURL(dpUrl[i], pictures[i]));
    }
}

Engine::Routine Zorel_RoundWinningHandler::SetImageFromURL(std::string pictureURL, Engine::UI::Image* imageView)
{
    if (imageView == nullptr)
        co_return;
    if (pictureURL.empty()) {
        imageView->sprite = DefaultSprite;
        co_return;
    }
    // The slot can be destroyed while the picture loads, so it is looked up again after the wait.
    Engine::WeakRef<Engine::UI::Image> slot(imageView);
    auto transfer = Zorel::PictureSlot::Fetch(std::move(pictureURL));
    co_await Engine::WaitFor(transfer);
    // A picture that does not arrive leaves the slot as it was.
    Zorel::PictureSlot::Show(transfer->GetResponse(), slot.Get(), nullptr);
}

} // namespace Zorel::Gameplay
