/*
 * Turns changes in the betting table and the result handler into motion by polling them, so
 * neither has to call it. Start takes the current totals as the baseline and puts the tiles out;
 * Update then runs three followers that do not depend on each other. A grown total goes from
 * FollowTotals to Launch, which makes the chip and hands it to the Fly routine. FollowResult times
 * the panel's fade and switches the tiles, and FollowHistory switches the empty note.
 */
#include "game/TableMotion.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/ui/CanvasGroup.h"
#include "engine/core/ui/Image.h"
#include "game/Zorel_ChipSpawner.h"
#include "game/Zorel_RoundWinningHandler.h"
#include "game/Zorel_UiHandler.h"

namespace Zorel::UI {

namespace {

using Zorel::Utility::kBetSpotCount;

// The index here is also the index into chipButtons, so the two orders must match: Chip100 is
// entry 2 and its flight starts at chipButtons[2].
constexpr std::array<Shared::Chip, 5> kChipOrder = {Shared::Chip::Chip10, Shared::Chip::Chip50, Shared::Chip::Chip100,
                                                    Shared::Chip::Chip1000, Shared::Chip::Chip10000};

bool Active(const Engine::GameObject* object) { return object != nullptr && object->activeInHierarchy(); }

void SetActive(Engine::GameObject* object, bool active)
{
    // Compares the object's own flag, the one SetActive changes. Under an inactive parent
    // activeInHierarchy stays false, and comparing that would repeat the call every frame.
    if (object != nullptr && object->activeSelf() != active)
        object->SetActive(active);
}

} // namespace

void TableMotion::Start()
{
    // Without a table the baseline stays 0, so totals found later count as growth and start
    // flights.
    if (const auto* table = Zorel_UiHandler::Instance.Get()) {
        for (int spot = 0; spot < kBetSpotCount; ++spot)
            lastTotals[static_cast<size_t>(spot)] = table->ItemTotal(spot);
    }
    for (Engine::GameObject* tile : WinningTile)
        SetActive(tile, false);
}

void TableMotion::Update()
{
    FollowTotals();
    FollowResult();
    FollowHistory();
}

std::array<bool, kBetSpotCount> TableMotion::LitSpots(int winNo)
{
    // A number that is neither a spot nor a group, such as the -1 FollowResult passes, leaves
    // every entry false.
    std::array<bool, kBetSpotCount> lit{};
    if (Zorel::Utility::IsBetSpot(winNo)) {
        lit[static_cast<size_t>(winNo)] = true;
        return lit;
    }
    // The veg group is the first four items, the non-veg group the others.
    const auto spots = static_cast<size_t>(kBetSpotCount);
    // With eight spots the halves are 0 to 3 for veg and 4 to 7 for nonveg.
    for (size_t spot = 0; spot < spots; ++spot)
        lit[spot] = (winNo == static_cast<int>(Zorel::Utility::Spots::veg) && spot < spots / 2) ||
                    (winNo == static_cast<int>(Zorel::Utility::Spots::nonveg) && spot >= spots / 2);
    return lit;
}

void TableMotion::FollowTotals()
{
    const auto* table = Zorel_UiHandler::Instance.Get();
    if (table == nullptr)
        return;
    for (int spot = 0; spot < kBetSpotCount; ++spot) {
        const auto index = static_cast<size_t>(spot);
        const int total = table->ItemTotal(spot);
        // Growth is counted once per frame and spot: a rise from 100 to 160 sends one chip, not
        // several.
        if (total > lastTotals[index])
            Launch(index);
        // Stored after a fall too. If a total drops from 100 to 0, the next chip of 10 is then
        // seen as growth.
        lastTotals[index] = total;
    }
}

void TableMotion::Launch(size_t spot)
{
    auto* spawner = Zorel::Gameplay::Zorel_ChipSpawner::Instance.Get();
    const auto* table = Zorel_UiHandler::Instance.Get();
    if (spawner == nullptr || table == nullptr || spot >= spots.size() || spots[spot] == nullptr)
        return;
    // A chip missing from the order ends the search at 5, which the bounds check rejects for a
    // list of five buttons.
    size_t chip = 0;
    while (chip < kChipOrder.size() && kChipOrder[chip] != table->currentChip)
        ++chip;
    if (chip >= chipButtons.size() || chipButtons[chip] == nullptr)
        return;
    Engine::GameObject* flying = spawner->Spawn(static_cast<int>(spot), table->currentChip, flightLayer);
    if (flying == nullptr)
        return;
    // Each flight has a name of its own, as every object of a scene has.
    flying->SetName("chipFlight/" + std::to_string(flights++));
    StartCoroutine(Fly(flying, chipButtons[chip]->transform().position(), spots[spot]->transform().position()));
}

Engine::Routine TableMotion::Fly(Engine::GameObject* chip, Engine::Vector3 from, Engine::Vector3 to)
{
    // The chip can be destroyed elsewhere while the routine waits for a frame. The weak reference
    // then gives null and the loop ends without touching it.
    Engine::WeakRef<Engine::GameObject> flying(chip);
    double elapsed = 0;
    while (Engine::GameObject* object = flying.Get()) {
        const double t = std::min(elapsed / flightSeconds, 1.0);
        // Fast at first, slow at the end: after 0.175 of 0.35 seconds t is 0.5 and the chip has
        // covered 0.75 of the way.
        const auto eased = static_cast<float>(1.0 - (1.0 - t) * (1.0 - t));
        object->transform().SetPosition(from + (to - from) * eased);
        if (t >= 1.0) {
            Engine::Destroy(object);
            co_return;
        }
        co_await Engine::NextFrame{};
        elapsed += Engine::Time::deltaTime();
    }
}

void TableMotion::FollowResult()
{
    const auto* result = Zorel::Gameplay::Zorel_RoundWinningHandler::Instance.Get();
    const auto* table = Zorel_UiHandler::Instance.Get();
    const bool panel = result != nullptr && Active(result->Win_Panel);
    const double now = Engine::Time::timeAsDouble();
    // -1 stands for no panel. The time is taken only on the first frame the panel is seen, so
    // later frames measure from that moment.
    if (!panel)
        resultShownAt = -1;
    else if (resultShownAt < 0)
        resultShownAt = now;
    if (resultPanelFade != nullptr) {
        const double since = resultShownAt < 0 ? 0.0 : now - resultShownAt;
        // At 1.75 seconds this gives (1.75 - 1.6) / 0.3 = 0.5. With no panel, since is 0 and alpha
        // clamps to 0, so the next panel starts out transparent.
        const auto alpha = static_cast<float>(std::clamp((since - resultHoldSeconds) / resultFadeSeconds, 0.0, 1.0));
        if (resultPanelFade->alpha != alpha)
            resultPanelFade->alpha = alpha;
    }
    // The win text alone also lights the tiles, though it does not start the panel's fade.
    const bool shown = panel || (table != nullptr && Active(table->Win_Text_base));
    if (shown == resultShown)
        return;
    // The tiles are set only when this state flips, so win_no is read once per showing and must be
    // in place by then.
    resultShown = shown;
    const auto lit = LitSpots(shown && result != nullptr ? result->win_no : -1);
    for (size_t spot = 0; spot < WinningTile.size() && spot < lit.size(); ++spot)
        SetActive(WinningTile[spot], lit[spot]);
}

void TableMotion::FollowHistory()
{
    if (historyEmptyText == nullptr)
        return;
    const auto* result = Zorel::Gameplay::Zorel_RoundWinningHandler::Instance.Get();
    bool any = false;
    if (result != nullptr) {
        for (const Engine::UI::Image* slot : result->previousWins)
            any = any || (slot != nullptr && slot->gameObject()->activeSelf());
    }
    SetActive(historyEmptyText, !any);
}

} // namespace Zorel::UI
