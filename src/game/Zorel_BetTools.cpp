/*
 * Places or takes back whole groups of chips for four buttons. Update asks the Can methods each
 * frame and shows the answers on the buttons; each press asks again before acting. Rebet and
 * DoubleBets build a layout of coins per item and give it to Book, which checks all of it before
 * placing chips through the ring controller. UndoBet and ClearBets leave the work to the betting
 * table.
 */
#include "game/Zorel_BetTools.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/BoxCollider2D.h"
#include "engine/core/ui/Button.h"
#include "engine/core/ui/Image.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/BettingSpot.h"
#include "game/MyRounds.h"
#include "game/Zorel_CardController.h"
#include "game/Zorel_RoundRecorder.h"
#include "game/Zorel_UiHandler.h"
#include "state/PrefKeys.h"

namespace Zorel::Gameplay {

using Engine::Log;

namespace {

// ChipsOf walks this list greedily, so the order must stay descending: with 10 first, every amount
// would be made of tens.
constexpr std::array<int, 5> kChipsLargestFirst = {10000, 1000, 100, 50, 10};

// The spot object of `item` on the table, or null.
Engine::GameObject* SpotOf(int item)
{
    auto* controller = Zorel_CardController::Instance.Get();
    if (controller == nullptr)
        return nullptr;
    for (Engine::GameObject* object : controller->TableObjs) {
        auto* spot = object != nullptr ? object->GetComponent<BettingSpot>() : nullptr;
        if (spot != nullptr && static_cast<int>(spot->spotType) == item)
            return object;
    }
    return nullptr;
}

// A spot is open when its collider is enabled and the object is active in the scene. A null object
// counts as closed, so the result of SpotOf can be passed in directly.
bool SpotOpen(const Engine::GameObject* object)
{
    const auto* area = object != nullptr ? object->GetComponent<Engine::BoxCollider2D>() : nullptr;
    return area != nullptr && area->enabled() && object->activeInHierarchy();
}

int64_t Sum(const Zorel_BetTools::Layout& layout)
{
    // Added in 64 bits, since eight items of int size can exceed 32 bits together. Negative
    // entries count as 0 and cannot lower the cost.
    int64_t sum = 0;
    for (int64_t coins : layout)
        sum += std::max<int64_t>(coins, 0);
    return sum;
}

} // namespace

void Zorel_BetTools::Awake() { Instance.Set(this); }

void Zorel_BetTools::OnDestroy() { Instance.ClearIf(this); }

void Zorel_BetTools::Update()
{
    Follow(rebetButton, CanRebet());
    Follow(doubleButton, CanDouble());
    Follow(undoButton, CanTakeBack());
    Follow(clearButton, CanTakeBack());
}

void Zorel_BetTools::Follow(Engine::UI::Button* button, bool can) const
{
    // Colour and state are written only on a change. The image's alpha is therefore first set when
    // the answer differs from the state the button started with.
    if (button == nullptr || button->interactable == can)
        return;
    button->interactable = can;
    // A tool that cannot act looks it.
    if (auto* image = button->GetComponent<Engine::UI::Image>())
        image->color.a = can ? 1.0f : 0.45f;
}

// ---- When each tool can act -------------------------------------------------------------

bool Zorel_BetTools::BettingOpen()
{
    auto* controller = Zorel_CardController::Instance.Get();
    if (controller == nullptr)
        return false;
    // One open spot is enough here; Book checks each spot it places on.
    return std::any_of(controller->TableObjs.begin(), controller->TableObjs.end(), SpotOpen);
}

Zorel_BetTools::Layout Zorel_BetTools::RoundBets()
{
    Layout layout{};
    // Read from the stored keys at each call, with a negative value taken as 0, so the result
    // follows every chip whose key has been written.
    for (size_t item = 0; item < layout.size(); ++item)
        layout[item] = std::max(0, Engine::PlayerPrefs::GetInt(PrefKeys::ItemBets[item]));
    return layout;
}

bool Zorel_BetTools::CanRebet() const
{
    auto* recorder = Zorel_RoundRecorder::Instance.Get();
    // Any bet already on the table rules a rebet out, restored ones included, because RoundBets
    // counts both.
    return BettingOpen() && Sum(RoundBets()) == 0 && recorder != nullptr && recorder->LastAccepted() != nullptr;
}

bool Zorel_BetTools::CanDouble() const { return BettingOpen() && Sum(RoundBets()) > 0; }

bool Zorel_BetTools::CanTakeBack() const
{
    auto* table = Zorel::UI::Zorel_UiHandler::Instance.Get();
    // Asks for chips booked this round rather than for a sum, so restored bets alone do not enable
    // undo or clear.
    return BettingOpen() && table != nullptr && !table->BookedThisRound().empty();
}

// ---- The tools -----------------------------------------------------------------------------------

void Zorel_BetTools::Rebet()
{
    // The button shows the state of the last Update, so the condition is tested again at the
    // press.
    if (!CanRebet()) {
        Log::Line("Rebet: nothing to repeat now");
        return;
    }
    auto* recorder = Zorel_RoundRecorder::Instance.GetOrLog();
    const AcceptedBets* accepted = recorder ? recorder->LastAccepted() : nullptr;
    if (accepted == nullptr)
        return;
    Layout layout{};
    // Stops at the shorter of the two lists; items without an accepted bet stay 0 and Book skips
    // them.
    for (size_t item = 0; item < layout.size() && item < accepted->bets.size(); ++item)
        layout[item] = accepted->bets[item];
    Book(layout, "Rebet of round " + std::to_string(accepted->round));
}

void Zorel_BetTools::DoubleBets()
{
    if (!CanDouble()) {
        Log::Line("Double: no bets to double now");
        return;
    }
    // RoundBets returns a copy, so the layout stays fixed while Book's chips raise the stored
    // bets.
    Book(RoundBets(), "Double");
}

void Zorel_BetTools::UndoBet()
{
    auto* table = Zorel::UI::Zorel_UiHandler::Instance.Get();
    // UndoLastBet is the action itself and stands last: it runs only when the tests before it
    // pass, and the line is logged when any of them or the undo fails.
    if (!CanTakeBack() || table == nullptr || !table->UndoLastBet())
        Log::Line("Undo: no chip to take back now");
}

void Zorel_BetTools::ClearBets()
{
    auto* table = Zorel::UI::Zorel_UiHandler::Instance.Get();
    if (!CanTakeBack() || table == nullptr || !table->ClearRoundBets())
        Log::Line("Clear: no chips to take back now");
}

std::optional<std::vector<int>> Zorel_BetTools::ChipsOf(int64_t coins)
{
    std::vector<int> chips;
    // 1260 becomes 1000, 100, 100, 50, 10. 1265 leaves 5 over and gives no value, as does a
    // negative amount; 0 gives an empty list.
    for (int chip : kChipsLargestFirst) {
        for (; coins >= chip; coins -= chip)
            chips.push_back(chip);
    }
    if (coins != 0)
        return std::nullopt;
    return chips;
}

bool Zorel_BetTools::Book(const Layout& layout, const std::string& what)
{
    auto* tablePointer = Zorel::UI::Zorel_UiHandler::Instance.GetOrLog();
    auto* controllerPointer = Zorel_CardController::Instance.GetOrLog();
    if (tablePointer == nullptr || controllerPointer == nullptr)
        return false;
    auto& table = *tablePointer;
    auto& controller = *controllerPointer;
    const Layout placed = RoundBets();
    std::array<std::vector<int>, 8> chips;
    // This pass only plans. Nothing is booked until every item has passed, so a refusal leaves the
    // table as it was.
    for (size_t item = 0; item < layout.size(); ++item) {
        if (layout[item] <= 0)
            continue;
        auto made = ChipsOf(layout[item]);
        // The new total must fit 32 bits, because RoundBets reads the stored bets back as int.
        if (!made || !SpotOpen(SpotOf(static_cast<int>(item))) ||
            placed[item] + layout[item] > std::numeric_limits<int32_t>::max()) {
            Log::Line(what + " refused: " + std::to_string(layout[item]) + " cannot be placed on item " +
                      std::to_string(item));
            return false;
        }
        chips[item] = std::move(*made);
    }
    // The whole layout or nothing: a refusal shows the table's own message.
    if (table.balance - static_cast<double>(Sum(layout)) < 0) {
        Log::Line(what + " refused: " + std::to_string(Sum(layout)) + " is more than the balance");
        table.StartCoroutine(table.lowBal());
        return false;
    }
    // CreateChip places whatever chip the table has selected, so the selection is borrowed for the
    // loop and the player's own choice is put back afterwards.
    const Shared::Chip selected = table.currentChip;
    for (size_t item = 0; item < chips.size(); ++item) {
        // May be null for an item without chips, whose inner loop does not run. Items with chips
        // had an open spot in the first pass.
        Engine::GameObject* spot = SpotOf(static_cast<int>(item));
        for (int chip : chips[item]) {
            // Dereferenced without a test, so each value in kChipsLargestFirst has to be one
            // ToChip knows.
            table.currentChip = *Shared::ToChip(chip);
            controller.CreateChip(&spot->transform(), {});
        }
    }
    table.currentChip = selected;
    Log::Line(what + ": " + std::to_string(Sum(layout)) + " placed");
    return true;
}

} // namespace Zorel::Gameplay
